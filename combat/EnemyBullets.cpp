#include "combat/EnemyBullets.h"

#include "combat/HealthManager.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace game {

using namespace engine;

namespace {
const Name kDespawn = "Despawn";
}

void EnemyBullets::Start() {
    for (const auto& c : gameObject().components())
        if (c.get() != this && !c->IsDestroyRequested() && c->Methods().Find(kDespawn)) {
            objPool = c.get();
            break;
        }
}

void EnemyBullets::OnCollisionEnter(const Collision& collision) {
    if (collision.collider) Contact(collision.collider->gameObject().layer());
}

void EnemyBullets::OnTriggerEnter(Collider& other) { Contact(other.gameObject().layer()); }

void EnemyBullets::Contact(int otherLayer) {
    if (MaskHasLayer(PlayerMask, otherLayer)) HealthManager::Instance->TakeDamage(Damage);
    Despawn();
}

void EnemyBullets::Despawn() {
    if (Component* pool = objPool.Get()) pool->CallByName(kDespawn);
}

}  // namespace game
