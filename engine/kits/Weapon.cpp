/*
 * Fires either an instant ray or a pooled projectile, both limited by one cooldown. Fire picks the
 * muzzle, or the weapon's own transform without one, and passes it to the chosen path. A ray
 * delivers damage by message at once, while a projectile carries its damage along.
 */
#include "engine/kits/Weapon.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/Projectile.h"
#include "engine/kits/WeaponHooks.h"
#include "engine/kits/WeaponPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {
const Name kApplyDamage("ApplyDamage");
}

bool Weapon::CoolingDown() const { return Time::timeAsDouble() - lastShot_ < cooldown; }

bool Weapon::Fire() {
    if (CoolingDown()) return false;
    const Transform& from = muzzle ? *muzzle.Get() : transform();
    if (kind == Kind::Ray) {
        // Stamped before the ray, so a damage handler that calls Fire again meets the cooldown. A
        // miss uses up the shot too.
        lastShot_ = Time::timeAsDouble();
        FireRay(from);
        return true;
    }
    // A failed spawn leaves the cooldown untouched, so the next call can try again.
    if (!FireProjectile(from)) return false;
    lastShot_ = Time::timeAsDouble();
    return true;
}

bool Weapon::FireProjectile(const Transform& from) {
    WeaponPool* pool = WeaponPool::Active();
    if (!pool || !projectile) return false;
    SceneObject* shot = pool->Spawn(projectile, from.position(), from.rotation());
    if (!shot) return false;
    if (auto* p = shot->GetComponent<Projectile>()) p->damage = damage;
    if (auto* body = shot->GetComponent<RigidBody>()) body->SetVelocity(from.forward() * launchSpeed);
    return true;
}

void Weapon::FireRay(const Transform& from) {
    RaycastHit hit;
    if (!Physics::Raycast(from.position(), from.forward(), hit, range, rayMask) || !hit.collider) return;
    // Held as a Ref because the damage message may destroy the target; it is tested again before
    // its tag is read.
    Ref<SceneObject> target = &hit.collider->gameObject();
    Scene& scene = gameObject().scene();
    Component::SendMessage(*target, kApplyDamage, static_cast<float>(damage));
    const WeaponHooks& hooks = WeaponHooks::Get();
    if (target && target->CompareTag(hooks.protectedTag) && hooks.damageProtectedBySearch)
        hooks.damageProtectedBySearch(scene, static_cast<float>(damage));
}

}  // namespace engine
