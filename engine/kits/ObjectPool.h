// Object pools addressed by name ("VBullet", "Projectiles").
//
// A pool hands out instances of templates and takes them back; instances are reused, never
// destroyed, and come back at rest (their bodies without velocity). Spawning activates an instance at a pose and then calls the by-name operation
// "OnSpawned" on its components (and its children's); despawning calls "OnDespawned" and
// deactivates it. A delayed despawn belongs to one spawn: respawned objects are not taken back by
// an earlier schedule.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Scene.h"

namespace engine {

class ObjectPool {
public:
    explicit ObjectPool(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // An active instance of `prefab` at the pose (reused when one is free).
    SceneObject* Spawn(const PrefabRef& prefab, const Vec3& position, const Quat& rotation);
    // Takes an instance back at once; false (and a warning) when it is not from this pool.
    bool Despawn(SceneObject* obj);
    // Takes it back after `delay` seconds of scaled time, unless it was taken back meanwhile.
    void Despawn(SceneObject* obj, float delay);
    bool IsSpawned(const SceneObject* obj) const;
    // Creates `count` idle instances of `prefab` ahead of time.
    void Preload(const PrefabRef& prefab, int count);

    size_t SpawnedCount() const;
    size_t InstanceCount() const { return entries_.size(); }

    // Called by the pool system each frame.
    void Tick(double now);

private:
    struct Entry {
        Ref<SceneObject> obj;
        const Prefab* prefab;
        uint32_t spawnId = 0;  // bumps on every spawn
        bool spawned = false;
    };
    struct Pending {
        double due;
        uint32_t entry;
        uint32_t spawnId;
    };
    Entry* Find(const SceneObject* obj);
    const Entry* Find(const SceneObject* obj) const;
    void TakeBack(uint32_t index);

    std::string name_;
    std::vector<Entry> entries_;
    std::unordered_map<const Prefab*, std::vector<uint32_t>> free_;
    std::unordered_map<uint32_t, uint32_t> byHandle_;  // object handle index -> entry index
    std::vector<Pending> pending_;
    std::vector<PrefabRef> keepAlive_;
};

// The scene's pools, created on first use by name.
class PoolManager : public SceneSystem {
public:
    explicit PoolManager(Scene& scene) : scene_(scene) {}
    ObjectPool& Pool(const std::string& name);
    bool Has(const std::string& name) const { return pools_.count(name) > 0; }
    void LateFrame() override;
    Scene& scene() { return scene_; }

    // The pool of that name in the active scene.
    static ObjectPool& Get(const std::string& name);

private:
    Scene& scene_;
    std::unordered_map<std::string, std::unique_ptr<ObjectPool>> pools_;
};

}  // namespace engine
