// DeadFallOnGround: a falling wreck that blows up when its trigger volume reaches the ground.
// Anything not on Environment is fallen through; on ground a blast from the pool "Projectiles"
// appears 2 units above the wreck and the wreck switches itself off.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

namespace game {

class DeadFallOnGround : public engine::Component {
public:
    engine::LayerMask Environment = 0;  // layers that count as ground
    engine::PrefabRef Blast;            // explosion spawned from the pool "Projectiles"

    static constexpr float kBlastHeight = 2.0f;
    // The blast goes back to its pool after this many seconds, so blasts are reused, not piled up.
    static constexpr float kBlastTime = 3.0f;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
