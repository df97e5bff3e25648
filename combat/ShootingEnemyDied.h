// ShootingEnemyDied: on the hero's car. A gunner rammed above 60 km/h gets "RecieveDamage" by
// name: 50 for a boss, 200 for any other.
#pragma once

#include "engine/core/Component.h"

namespace game {

class ShootingEnemyDied : public engine::Component {
public:
    static constexpr float kRamSpeed = 60.0f;  // km/h
    static constexpr float kBossDamage = 50.0f;
    static constexpr float kGunnerDamage = 200.0f;

    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
