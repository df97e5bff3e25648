/*
 * The IK pass copies the hand settings into the animator whenever the hands are held, so a moving
 * target is followed. Player picks the branch: one waits for the flag that the sequence from Awake
 * sets, the other follows aimNshoot's aiming state and zeroes the weights otherwise.
 */
#include "hero/IKControl.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "hero/aimNshoot.h"

namespace game {

using namespace engine;

namespace {
void Follow(Animator& anim, AvatarIKGoal goal, const IKControl::IK& ik) {
    anim.SetIKPositionWeight(goal, ik.PositionWeight);
    anim.SetIKRotationWeight(goal, ik.RotationWeight);
    // Without a target the weights still apply, but the goal's pose is not written here.
    if (const Transform* target = ik.Target.Get()) {
        anim.SetIKPosition(goal, target->position());
        anim.SetIKRotation(goal, target->rotation());
    }
}

void Release(Animator& anim, AvatarIKGoal goal) {
    anim.SetIKPositionWeight(goal, 0.0f);
    anim.SetIKRotationWeight(goal, 0.0f);
}
}  // namespace

void IKControl::Awake() { StartSequence(StayAfterDelay()); }

Sequence IKControl::StayAfterDelay() {
    co_await WaitSeconds(kStayDelay);
    stay = true;
}

void IKControl::Start() { animator = GetComponent<Animator>(); }

void IKControl::OnAnimatorIK(int /*layer*/) {
    Animator* anim = animator.Get();
    if (!anim) return;
    if (Player) {
        // Until the delay ends the goals stay untouched, not released.
        if (!stay) return;
        Follow(*anim, AvatarIKGoal::LeftHand, LeftHandIK);
        Follow(*anim, AvatarIKGoal::RightHand, RightHandIK);
        return;
    }
    if (aimNshoot::Aiming()) {
        Follow(*anim, AvatarIKGoal::LeftHand, LeftHandIK);
        Follow(*anim, AvatarIKGoal::RightHand, RightHandIK);
    } else {
        Release(*anim, AvatarIKGoal::LeftHand);
        Release(*anim, AvatarIKGoal::RightHand);
    }
}

}  // namespace game
