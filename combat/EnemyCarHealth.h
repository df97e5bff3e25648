// EnemyCarHealth: the health of an enemy car.
//
// Damage chain: SendDamage (direct call) or a hero Bullet ("RecieveDamage" by name) ->
// RecieveDamage -> at 0 or below, once: minimap item hidden, one kill for the Manager, wreck and
// explosion in its place, the car removed. No coins and no save: only a rammed car pays.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace game {

class EnemyCarHealth : public engine::Component {
public:
    float Health = kMaxHealth;                // current health; set to 100 when the component starts
    engine::Ref<engine::Image> HealthBar;     // declared for a bar; not updated here
    engine::PrefabRef DestroyedCar;           // wreck left in its place
    engine::PrefabRef ExplosionParticle;      // explosion effect
    bool once = false;                        // destroyed; later damage is ignored

    static constexpr float kMaxHealth = 100.0f;

    void Start() override;
    void RecieveDamage(float DamageAmount);

    GS_METHODS();
};

}  // namespace game
