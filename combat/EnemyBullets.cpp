/*
 * Funnels solid and trigger contacts into one handler that hurts the hero if the layer matches and
 * then gives the projectile back. The pooled-object component is looked up once at start and used
 * at each return.
 */
#include "combat/EnemyBullets.h"

#include "combat/HealthManager.h"
#include "combat/HitReport.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"

namespace game {

namespace {
// Stands in for the unknown distance to the shooter: a hit at z = 50 while flying along +z is
// reported as coming from z = 40.
constexpr float kGuessedShotReach = 10.0f;
}  // namespace

using namespace engine;

void EnemyBullets::Start() { objPool = GetComponent<PooledObject>(); }

void EnemyBullets::OnCollisionEnter(const Collision& collision) {
    if (collision.collider) Contact(collision.collider->gameObject().layer());
}

void EnemyBullets::OnTriggerEnter(Collider& other) { Contact(other.gameObject().layer()); }

void EnemyBullets::Contact(int otherLayer) {
    if (MaskHasLayer(PlayerMask, otherLayer)) {
        // Where it came from: back along its flight.
        if (const RigidBody* rb = GetComponent<RigidBody>(); rb && rb->velocity().SqrMagnitude() > 0.0f)
            HitReport::From(transform().position() - rb->velocity().Normalized() * kGuessedShotReach);
        // Called after the origin is noted, so the note is already there when the damage lands. A
        // projectile at rest has no direction and leaves none.
        HealthManager::Instance->TakeDamage(Damage);
    }
    Despawn();
}

void EnemyBullets::Despawn() {
    if (PooledObject* pooled = objPool.Get()) pooled->Despawn();
}

}  // namespace game
