// Projectile: a shot of the weapon kit. It flies on its rigid body and, at the first thing it
// touches on `hitMask`, deals its damage: to what it hit, or, with a blast radius, once to every
// object inside the blast. Damage goes out as the by-name message "ApplyDamage"; objects on the
// hooks' protected layer are then hurt through WeaponHooks. Spent projectiles go back to the
// kit's pool.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

namespace engine {

class Projectile : public Component {
public:
    // Damage per hit (the kit counts whole points).
    int damage = 10;
    // 0: direct hits only; above 0: an explosion of this radius at the impact point.
    float explosionRadius = 0.0f;
    // Layers the projectile reacts to, and those its blast reaches.
    LayerMask hitMask = 0xffffffffu;
    LayerMask explosionMask = 0xffffffffu;
    // Seconds of flight before a miss is handed back.
    float lifeTime = 5.0f;
    // Optional effect spawned from the kit's pool at the impact.
    PrefabRef impactEffect;
    float impactEffectLifeTime = 1.0f;

    // Pool notifications: a respawned projectile may hit again.
    void OnSpawned();
    void OnDespawned();
    void Expire();

    void OnEnable() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

    // Deals the damage for a contact with `hit` at `point` and hands the projectile back.
    void Impact(SceneObject& hit, const Vec3& point);

    GS_METHODS();

private:
    void DamageObject(SceneObject& target) const;
    bool spent_ = false;
};

}  // namespace engine
