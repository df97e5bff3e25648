// Weapon: one weapon of the kit. A projectile weapon launches projectiles from the kit's pool
// along its muzzle; a ray weapon hits the first thing on its ray at once. Ray hits send the
// by-name message "ApplyDamage" and, on an object with the hooks' protected tag, hurt it through
// WeaponHooks' scene search.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

namespace engine {

class Weapon : public Component {
public:
    enum class Kind : int32_t { Projectile = 0, Ray = 1 };

    Kind kind = Kind::Projectile;
    // Where shots leave, along its forward axis; the own transform when empty.
    Ref<Transform> muzzle;
    // Seconds between two shots.
    float cooldown = 0.5f;
    int damage = 10;
    // Projectile weapons: the projectile template (from the kit's pool) and its launch speed.
    PrefabRef projectile;
    float launchSpeed = 40.0f;
    // Ray weapons: reach and the layers the ray stops at.
    float range = 100.0f;
    LayerMask rayMask = 0xffffffffu;

    // Fires one shot now unless cooling down. False when nothing was fired (cooling down, no
    // projectile template or no kit pool).
    bool Fire();
    bool CoolingDown() const;

private:
    bool FireProjectile(const Transform& from);
    void FireRay(const Transform& from);
    double lastShot_ = -1e9;
};

}  // namespace engine
