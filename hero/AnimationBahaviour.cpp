#include "hero/AnimationBahaviour.h"

#include <algorithm>

#include "combat/HealthManager.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "hero/TPUserControl.h"

namespace game {

using namespace engine;

void AnimationBahaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    // A scene without the hero's health pool (a selection screen) strikes silently.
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
    // The next strike starts before the previous one ends; only the last end disarms.
    int& playing = control->armedMeleeStates_;
    const bool chained = on && playing > 0;
    playing = on ? playing + 1 : std::max(0, playing - 1);
    if (!on && playing > 0) return;
    if (chained) {
        // A chained strike is a blow of its own: the fists go out of the world for one physics
        // step and come back, so an enemy they already touch is hit again, not only the first time.
        for (const Ref<Collider>& c : control->Col)
            if (Collider* collider = c.Get()) collider->SetEnabled(false);
        control->rearmSteps_ = 2;
        return;
    }
    for (const Ref<Collider>& c : control->Col)
        if (Collider* collider = c.Get()) collider->SetEnabled(on);
}

}  // namespace game
