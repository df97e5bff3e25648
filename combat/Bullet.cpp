/*
 * Drives a pooled bullet through its life: being handed out starts a timed return, a contact ends
 * the flight early, and going back clears its motion. The bullet and its impact effects share one
 * pool, so each contact both takes from it and gives back to it.
 */
#include "combat/Bullet.h"

#include "enemies/AIBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/kits/ObjectPool.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Bullet, Component, GS_M(Bullet, OnSpawned), GS_M(Bullet, OnDespawned))

namespace {
const Name kRecieveDamage("RecieveDamage");

// An impact effect at the bullet, back in the pool after a while; none without a template.
void Impact(ObjectPool& pool, const PrefabRef& effect, const Vec3& at, const Quat& rotation) {
    if (!effect) return;
    if (SceneObject* spawned = pool.Spawn(effect, at, rotation)) pool.Despawn(spawned, Bullet::kImpactTime);
}
}  // namespace

void Bullet::OnSpawned() { PoolManager::Get(contract::kBulletPool).Despawn(&gameObject(), DestroyTime); }

void Bullet::OnDespawned() {
    if (RigidBody* rb = GetComponent<RigidBody>()) {
        rb->SetVelocity(Vec3::Zero());
        rb->SetAngularVelocity(Vec3::Zero());  // a reused bullet must not tumble
    }
}

void Bullet::OnCollisionEnter(const Collision& collision) {
    SceneObject* hit = collision.gameObject;
    if (!hit) return;
    ObjectPool& pool = PoolManager::Get(contract::kBulletPool);
    // With TargetLayer left at 0 no layer matches, and each contact takes the lower branch, with
    // an effect but no damage.
    if (MaskHasLayer(TargetLayer, hit->layer())) {
        Impact(pool, ImpactEffect, transform().position(), transform().rotation());
        // An object that answers this message and also carries an AIBehaviour is hurt twice: with
        // DamageAmount 10 it takes 10 here and 30 below.
        Component::SendMessage(*hit, kRecieveDamage, DamageAmount);
        pool.Despawn(&gameObject());
        if (AIBehaviour* ai = hit->GetComponent<AIBehaviour>()) ai->Damage(kAIBehaviourDamage);
        return;
    }
    Impact(pool, ImpactEffect, transform().position(), Quat::Identity());
    pool.Despawn(&gameObject());
}

}  // namespace game
