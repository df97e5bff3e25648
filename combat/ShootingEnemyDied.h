// ShootingEnemyDied: on the hero's car. A gunner rammed above 60 km/h gets "RecieveDamage" by
// name: 50 for a boss, 200 for any other.
//
// The speed is the one the car's vehicle reported when the physics step that made the contact
// began: by the time contacts arrive, the impact has already slowed the car.
#pragma once

#include "engine/core/Component.h"

namespace game {

class ShootingEnemyDied : public engine::Component {
public:
    static constexpr float kRamSpeed = 60.0f;  // km/h
    static constexpr float kBossDamage = 50.0f;
    static constexpr float kGunnerDamage = 200.0f;

    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    float speedBeforeStep_ = 0.0f;  // km/h
};

}  // namespace game
