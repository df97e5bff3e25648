// StandOnGround: whenever its object becomes active, puts it on the ground under it, if the
// ground lies within `reach` below (a model placed where a car's body rode on its springs stands
// on the street instead of floating over it); farther down it stays where it was put.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "game_flow/SceneContract.h"

namespace content {

class StandOnGround : public engine::Component {
public:
    engine::LayerMask mask = engine::LayerBit(game::contract::kDefaultLayer);
    float reach = 1.0f;  // metres below the object
    // Also looks this far above it, for a pose put a little into the ground.
    float above = 0.3f;

    void OnEnable() override;
};

}  // namespace content
