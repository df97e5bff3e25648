// WeaponPool: the weapon kit's own object pool. A scene has the kit's pool while it carries one
// enabled WeaponPool; weapons and hostile projectiles spawn from it and hand themselves back
// through their PooledObject.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/kits/ObjectPool.h"
#include "engine/scene/Scene.h"

namespace engine {

class WeaponPool : public Component {
public:
    // Name of the pool in the scene's PoolManager (kept apart from the game's own pools).
    std::string poolName = "WeaponKit";

    // The kit's pool of the active scene, or null when the scene has none.
    static WeaponPool* Active();

    // An active instance of `prefab` at the pose, carrying a PooledObject that knows this pool.
    SceneObject* Spawn(const PrefabRef& prefab, const Vec3& position, const Quat& rotation);
    // Takes an instance back (false when it is not from this pool).
    bool Despawn(SceneObject& obj);
    ObjectPool& pool();

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Ref<WeaponPool> active_;
};

// On every instance the kit's pool hands out: the way back into the pool.
class PooledObject : public Component {
public:
    // Hands the object back to its pool (which hides it). Without a pool the object is only
    // switched off, so a spent projectile never lingers.
    void Despawn();
    WeaponPool* owner() const { return owner_.Get(); }

    GS_METHODS();

private:
    friend class WeaponPool;
    Ref<WeaponPool> owner_;
};

}  // namespace engine
