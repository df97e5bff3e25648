/*
 * Lets a projectile strike once per flight, with spent_ as the guard: enabling or spawning clears
 * it and starts the lifetime timer, and Impact or OnDespawned sets it. Collisions and triggers
 * both lead to Impact, which deals the damage, spawns the effect and ends in Expire, the same exit
 * the timer takes after a miss.
 */
#include "engine/kits/Projectile.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/kits/WeaponHooks.h"
#include "engine/kits/WeaponPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace engine {

GS_DEFINE_METHODS(Projectile, Component, GS_M(Projectile, OnSpawned), GS_M(Projectile, OnDespawned),
                  GS_M(Projectile, Expire))

namespace {
const Name kApplyDamage("ApplyDamage");

// The object that stands for a collider: its body's object when it has one.
SceneObject& Owner(Collider& c) {
    if (RigidBody* b = c.attachedRigidbody()) return b->gameObject();
    return c.gameObject();
}
}  // namespace

void Projectile::OnEnable() {
    spent_ = false;
    // A pooled spawn comes through here on activation and again from OnSpawned; cancelling first
    // leaves a single timer running.
    CancelInvoke("Expire");
    if (lifeTime > 0.0f) Invoke("Expire", lifeTime);
}

void Projectile::OnSpawned() { OnEnable(); }

void Projectile::OnDespawned() {
    spent_ = true;
    CancelInvoke("Expire");
}

void Projectile::Expire() {
    if (auto* pooled = GetComponent<PooledObject>())
        pooled->Despawn();
    else
        gameObject().SetActive(false);
}

void Projectile::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject) {
        Vec3 point = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
        Impact(*collision.gameObject, point);
    }
}

void Projectile::OnTriggerEnter(Collider& other) { Impact(Owner(other), transform().position()); }

void Projectile::DamageObject(SceneObject& target) const {
    Component::SendMessage(target, kApplyDamage, static_cast<float>(damage));
    const WeaponHooks& hooks = WeaponHooks::Get();
    if (target.layer() == hooks.protectedLayer && hooks.damageProtected)
        hooks.damageProtected(static_cast<float>(damage));
}

void Projectile::Impact(SceneObject& hit, const Vec3& point) {
    // A contact off `hitMask` leaves the projectile unspent, so it can still hit something else.
    if (spent_ || !MaskHasLayer(hitMask, hit.layer())) return;
    // Set before any damage goes out, so a further contact raised meanwhile does no second damage.
    spent_ = true;
    if (explosionRadius > 0.0f) {
        // Each object once, however many of its colliders the blast touches.
        std::vector<SceneObject*> reached;
        // The object struck gets no damage of its own here: it is hurt only if the sphere finds it
        // on `explosionMask`.
        for (Collider* c : Physics::OverlapSphere(point, explosionRadius, explosionMask)) {
            SceneObject* o = &Owner(*c);
            if (std::find(reached.begin(), reached.end(), o) == reached.end()) reached.push_back(o);
        }
        // A damage handler may destroy objects further down the list, so each is held by reference
        // and checked just before its turn.
        std::vector<Ref<SceneObject>> targets(reached.begin(), reached.end());
        for (const auto& t : targets)
            if (SceneObject* o = t.Get()) DamageObject(*o);
    } else {
        DamageObject(hit);
    }
    if (impactEffect)
        if (WeaponPool* pool = WeaponPool::Active())
            if (SceneObject* fx = pool->Spawn(impactEffect, point, transform().rotation()))
                pool->pool().Despawn(fx, impactEffectLifeTime);
    if (auto* body = GetComponent<RigidBody>()) body->SetVelocity(Vec3::Zero());
    Expire();
}

}  // namespace engine
