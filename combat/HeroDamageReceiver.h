// HeroDamageReceiver: on the hero's robot and car. Enemy melee blows, lasers and kamikaze drones
// send the by-name message "Damage" to their target; this turns it into damage on the hero's
// single health pool.
#pragma once

#include "engine/core/Component.h"

namespace game {

class HeroDamageReceiver : public engine::Component {
public:
    // Forwards to HealthManager.Instance.TakeDamage.
    void Damage(float DamageAmount);

    void Awake() override;

    GS_METHODS();
};

}  // namespace game
