// On a projectile of the weapon kit that hurts the hero: a contact with a collider on a layer of
// PlayerMask damages the hero; any contact hands the projectile back to the kit's pool.
#pragma once

#include "engine/core/Component.h"
#include "engine/kits/WeaponPool.h"
#include "engine/physics/PhysicsTypes.h"

namespace game {

class EnemyBullets : public engine::Component {
public:
    // The kit's pooled-object component on this projectile (found at start).
    engine::Ref<engine::PooledObject> objPool;
    engine::LayerMask PlayerMask = 0;  // layers that count as the hero
    float Damage = 0.0f;               // damage to the hero per hit

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    // Tells the kit's pooled object that the projectile is spent; nothing without one.
    void Despawn();

private:
    void Contact(int otherLayer);
};

}  // namespace game
