// Despawn: a pooled effect that goes back to the pool "VBullet" a fixed time after the pool
// hands it out.
#pragma once

#include "engine/core/Component.h"

namespace game {

class Despawn : public engine::Component {
public:
    float Time = 2.0f;  // seconds until the object goes back to the pool


    // Pool notification.
    void OnSpawned();

    GS_METHODS();
};

}  // namespace game
