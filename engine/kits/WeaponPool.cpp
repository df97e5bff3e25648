/*
 * Spawns pooled instances that remember which WeaponPool they came from, so each can be handed
 * back without its holder knowing the pool. The component enabled last is the active one.
 */
#include "engine/kits/WeaponPool.h"

#include "engine/core/SceneObject.h"

namespace engine {

GS_DEFINE_METHODS(PooledObject, Component, GS_M(PooledObject, Despawn))

WeaponPool* WeaponPool::Active() {
    WeaponPool* p = active_.Get();
    return p && p->isActiveAndEnabled() ? p : nullptr;
}

ObjectPool& WeaponPool::pool() { return gameObject().scene().GetSystem<PoolManager>().Pool(poolName); }

SceneObject* WeaponPool::Spawn(const PrefabRef& prefab, const Vec3& position, const Quat& rotation) {
    if (!prefab) return nullptr;
    SceneObject* obj = pool().Spawn(prefab, position, rotation);
    if (!obj) return nullptr;
    auto* pooled = obj->GetComponent<PooledObject>();
    if (!pooled) pooled = &obj->AddComponent<PooledObject>();
    // Set on every spawn, since a reused instance may already carry the component.
    pooled->owner_ = this;
    return obj;
}

bool WeaponPool::Despawn(SceneObject& obj) { return pool().Despawn(&obj); }

void WeaponPool::OnEnable() { active_ = this; }

void WeaponPool::OnDisable() {
    // If another pool was enabled since, it stays the active one.
    if (active_.Get() == this) active_.Reset();
}

void PooledObject::Despawn() {
    // An instance that the pool does not count as spawned is only switched off below.
    if (WeaponPool* pool = owner_.Get(); pool && pool->pool().IsSpawned(&gameObject())) {
        pool->Despawn(gameObject());
        return;
    }
    gameObject().SetActive(false);
}

}  // namespace engine
