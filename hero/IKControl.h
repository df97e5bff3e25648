// IKControl: hand inverse kinematics in the animator's IK pass. Both hands go to their targets
// while the hero aims; with Player set they stay on the gun for good, from 2 s after creation.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
}

namespace game {

class IKControl : public engine::Component {
public:
    struct IK {
        float PositionWeight = 0.0f;
        float RotationWeight = 0.0f;
        engine::Ref<engine::Transform> Target;
    };

    IK LeftHandIK;
    IK RightHandIK;
    engine::Ref<engine::Animator> animator;  // found at start
    bool Player = false;  // hands on the gun permanently, after the start-up delay
    bool stay = false;    // set by the start-up delay

    static constexpr float kStayDelay = 2.0f;

    void Awake() override;
    void Start() override;
    void OnAnimatorIK(int layer) override;

private:
    engine::Sequence StayAfterDelay();
};

}  // namespace game
