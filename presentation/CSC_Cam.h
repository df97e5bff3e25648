// A camera that follows a target at the offset it had when it started, with a lag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace game {

class CSC_Cam : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    engine::Vec3 pos;  // offset from the target, captured at start

    // Share of the remaining way closed per second of game time.
    static constexpr float kFollowRate = 0.5f;

    void Start() override;
    void Update() override;
};

}  // namespace game
