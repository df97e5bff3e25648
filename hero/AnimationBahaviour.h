// Animator state behaviour on the hero's melee states: plays the attack sound and arms the
// hero's melee hit colliders while the state plays. The last state of a chain also drops a
// "Melee" press buffered during it, so it does not start another attack.
#pragma once

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class AnimationBahaviour : public engine::StateMachineBehaviour {
public:
    bool islast = false;     // this state ends a melee chain
    bool Selection = false;  // leave the colliders alone (selection screens)

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

private:
    static void ArmColliders(engine::Animator& animator, bool on);
};

}  // namespace game
