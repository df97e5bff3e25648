#include "hero/AnimationBahaviour.h"

#include "combat/HealthManager.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "hero/TPUserControl.h"

namespace game {

using namespace engine;

void AnimationBahaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    // Behaviours run outside any component callback, so a missing pool is skipped, not thrown.
    if (HealthManager* health = HealthManager::Instance.Get()) health->PlaySound();
    if (!Selection) ArmColliders(animator, true);
}

void AnimationBahaviour::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    if (!Selection) ArmColliders(animator, false);
    if (islast) animator.ResetTrigger("Melee");
}

void AnimationBahaviour::ArmColliders(Animator& animator, bool on) {
    TPUserControl* control = animator.GetComponent<TPUserControl>();
    if (!control) return;
    for (const Ref<Collider>& c : control->Col)
        if (Collider* collider = c.Get()) collider->SetEnabled(on);
}

}  // namespace game
