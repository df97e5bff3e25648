#include "combat/EnemyBullets.h"

#include "combat/HealthManager.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace game {

using namespace engine;

void EnemyBullets::Start() { objPool = GetComponent<PooledObject>(); }

void EnemyBullets::OnCollisionEnter(const Collision& collision) {
    if (collision.collider) Contact(collision.collider->gameObject().layer());
}

void EnemyBullets::OnTriggerEnter(Collider& other) { Contact(other.gameObject().layer()); }

void EnemyBullets::Contact(int otherLayer) {
    if (MaskHasLayer(PlayerMask, otherLayer)) HealthManager::Instance->TakeDamage(Damage);
    Despawn();
}

void EnemyBullets::Despawn() {
    if (PooledObject* pooled = objPool.Get()) pooled->Despawn();
}

}  // namespace game
