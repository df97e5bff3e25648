/*
 * Reuses built instances by index: entries_ only grows, and free_, byHandle_ and pending_ refer to
 * its slots by number, so a slot must not be removed or moved. Spawn takes a free slot or builds a
 * new instance, and TakeBack returns the slot to its template's free list. A delayed despawn waits
 * in pending_ until Tick, which PoolManager calls for its pools, finds it due.
 */
#include "engine/kits/ObjectPool.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
const Name kOnSpawned("OnSpawned");
const Name kOnDespawned("OnDespawned");

void Notify(SceneObject& obj, Name what) {
    Component::SendMessage(obj, what, 0.0f);
    for (Transform* child : obj.transform().children()) Notify(child->gameObject(), what);
}
}  // namespace

ObjectPool::Entry* ObjectPool::Find(const SceneObject* obj) {
    if (!obj) return nullptr;
    auto it = byHandle_.find(obj->HandleIndex());
    if (it == byHandle_.end()) return nullptr;
    Entry& e = entries_[it->second];
    // A matching handle index is not enough: the slot's object may be gone, so its reference must
    // still lead to this very object.
    return e.obj.Get() == obj ? &e : nullptr;
}

const ObjectPool::Entry* ObjectPool::Find(const SceneObject* obj) const {
    // The other overload changes nothing itself, so the cast only saves a second copy of the
    // lookup.
    return const_cast<ObjectPool*>(this)->Find(obj);
}

SceneObject* ObjectPool::Spawn(const PrefabRef& prefab, const Vec3& position, const Quat& rotation) {
    // A template that is not set throws, while a missing scene or a failed build returns null, so
    // callers must check the result.
    if (!prefab) throw MissingReference("The template to spawn from pool " + name_ + " is not set");
    Scene* scene = SceneManager::GetActiveScene();
    if (!scene) return nullptr;
    auto& freeList = free_[prefab.get()];
    // Skip instances that were destroyed behind the pool's back.
    while (!freeList.empty() && !entries_[freeList.back()].obj) freeList.pop_back();
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        SceneObject* obj = nullptr;
        {
            Scene::BuildScope scope(*scene);
            obj = prefab->Build(*scene);
            if (!obj) return nullptr;
            // Switched off like a reused instance, so either kind gets its pose and a resting body
            // before it is activated below.
            obj->SetActive(false);
        }
        // entries_ and free_ know the template only by raw pointer; this reference keeps it alive
        // for as long as the pool.
        keepAlive_.push_back(prefab);
        index = static_cast<uint32_t>(entries_.size());
        entries_.push_back({Ref<SceneObject>(obj), prefab.get(), 0, false});
        byHandle_[obj->HandleIndex()] = index;
    }
    SceneObject* obj = entries_[index].obj.Get();
    obj->transform().SetPositionAndRotation(position, rotation);
    // A body keeps its velocity while switched off; a reused instance must start at rest, or a
    // shot that flew off unhit comes back with its old flight added to the new one.
    for (RigidBody* body : obj->GetComponentsInChildren<RigidBody>(true)) {
        body->SetVelocity(Vec3::Zero());
        body->SetAngularVelocity(Vec3::Zero());
    }
    entries_[index].spawned = true;
    // The id moves on at spawn and again at take-back: the first spawn makes it 1, its return 2,
    // the next spawn 3, so a delayed despawn recorded with 1 no longer matches.
    ++entries_[index].spawnId;
    obj->SetActive(true);
    Notify(*obj, kOnSpawned);
    return obj;
}

void ObjectPool::TakeBack(uint32_t index) {
    // Callbacks may spawn and grow entries_: no reference into it is held across them.
    entries_[index].spawned = false;
    ++entries_[index].spawnId;  // cancels delayed despawns of the finished spawn
    SceneObject* obj = entries_[index].obj.Get();
    // A destroyed instance does not join the free list; its slot simply stays unused.
    if (!obj) return;
    const Prefab* prefab = entries_[index].prefab;
    // The message goes out while the object is still active, and the slot becomes free last, so a
    // callback that spawns cannot be given this same instance halfway through its return.
    Notify(*obj, kOnDespawned);
    obj->SetActive(false);
    free_[prefab].push_back(index);
}

bool ObjectPool::Despawn(SceneObject* obj) {
    Entry* e = Find(obj);
    if (!e) {
        Log::Warning("Pool " + name_ + " was asked to take back " + (obj ? obj->name() : std::string("nothing")) +
                     ", which it did not hand out.");
        return false;
    }
    if (!e->spawned) return true;  // already back: nothing to do
    TakeBack(static_cast<uint32_t>(e - entries_.data()));
    return true;
}

void ObjectPool::Despawn(SceneObject* obj, float delay) {
    Entry* e = Find(obj);
    if (!e) {
        Despawn(obj);  // logs
        return;
    }
    if (!e->spawned) return;
    // The entry's index is kept, not its address, because entries_ may be reallocated before the
    // despawn is due.
    pending_.push_back({Time::timeAsDouble() + delay, static_cast<uint32_t>(e - entries_.data()), e->spawnId});
}

bool ObjectPool::IsSpawned(const SceneObject* obj) const {
    const Entry* e = Find(obj);
    return e && e->spawned;
}

void ObjectPool::Preload(const PrefabRef& prefab, int count) {
    for (int i = 0; i < count; ++i) {
        SceneObject* o = Spawn(prefab, {}, Quat::Identity());
        if (o) Despawn(o);
    }
}

size_t ObjectPool::SpawnedCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.spawned && e.obj ? 1 : 0;
    return n;
}

void ObjectPool::Tick(double now) {
    if (pending_.empty()) return;
    size_t w = 0;
    // Despawning runs callbacks that may schedule more; those land after `n` and wait.
    size_t n = pending_.size();
    // Compacts the list in place, with w as the next slot to keep. At time 10 with dues 12, 5 and
    // 9, the 12 stays in slot 0 and the others are handled; a 20 added by a callback then moves to
    // slot 1, and the list shrinks to two.
    for (size_t i = 0; i < n; ++i) {
        // Copied, since a callback that schedules another despawn may reallocate pending_.
        Pending p = pending_[i];
        if (p.due > now) {
            pending_[w++] = p;
            continue;
        }
        const Entry& e = entries_[p.entry];
        if (e.spawned && e.spawnId == p.spawnId) TakeBack(p.entry);
    }
    for (size_t i = n; i < pending_.size(); ++i) pending_[w++] = pending_[i];
    pending_.resize(w);
}

ObjectPool& PoolManager::Pool(const std::string& name) {
    auto it = pools_.find(name);
    if (it != pools_.end()) return *it->second;
    return *pools_.emplace(name, std::make_unique<ObjectPool>(name)).first->second;
}

void PoolManager::LateFrame() {
    double now = Time::timeAsDouble();
    for (auto& [name, pool] : pools_) pool->Tick(now);
}

ObjectPool& PoolManager::Get(const std::string& name) {
    Scene* s = SceneManager::GetActiveScene();
    if (!s) throw MissingReference("No active scene for pool " + name);
    return s->GetSystem<PoolManager>().Pool(name);
}

}  // namespace engine
