// Scene: owns its objects and runs their lifecycle, the per-frame step lists, the delayed calls
// by name, the timed sequences and the scene's systems (physics, animation, ...).
#pragma once

#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace engine {

class Scene;

// A scene-wide subsystem driven by the frame loop (physics world, animators, navigation...).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Right after FixedUpdate of every component, once per physics step.
    virtual void FixedStep(float /*dt*/) {}
    // The animation phase, after timed sequences and delayed calls.
    virtual void Animate(float /*dt*/) {}
    // After LateUpdate, before rendering.
    virtual void LateFrame() {}
};

// A template object: a named builder that makes a fresh object tree in a scene.
class Prefab {
public:
    using Builder = std::function<SceneObject*(Scene&)>;
    Prefab(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}
    const std::string& name() const { return name_; }
    SceneObject* Build(Scene& scene) const { return build_(scene); }

private:
    std::string name_;
    Builder build_;
};
using PrefabRef = std::shared_ptr<const Prefab>;
inline PrefabRef MakePrefab(std::string name, Prefab::Builder build) {
    return std::make_shared<const Prefab>(std::move(name), std::move(build));
}

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    // The scene the game is playing (the one new objects go to by default).
    static Scene* Active() { return active_; }
    static void SetActive(Scene* s) { active_ = s; }

    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Builds `prefab`, places it, then runs Awake and OnEnable for the new tree.
    SceneObject* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    SceneObject* Instantiate(const PrefabRef& prefab, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);

    // Lookups over active objects (by name and tag, as the game's scene contract uses them).
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindIncludingInactive(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    size_t ObjectCount() const { return objects_.size(); }

    template <typename T> T& GetSystem();
    template <typename T> T* FindSystem() const;

    // While a BuildScope lives, Awake/OnEnable of new objects and components wait; they run, in
    // creation order, when the outermost scope ends.
    class BuildScope {
    public:
        explicit BuildScope(Scene& s) : scene_(s) { ++scene_.deferDepth_; }
        ~BuildScope() {
            if (--scene_.deferDepth_ == 0) scene_.FlushPending();
        }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene_;
    };

    // --- Frame pieces, called by the engine in the order of the frame ---
    void FlushPending();
    void RunStarts();
    void RunFixedUpdate();
    void RunSystemsFixed(float dt);
    void RunUpdate();
    void RunScheduled();
    void RunSystemsAnimate(float dt);
    void RunLateUpdate();
    void RunSystemsLate();
    void ProcessDestroyQueue();
    void BroadcastApplicationPause(bool paused);

    // Calls `fn`, catching what a component throws; logs one line naming object, component and
    // callback. Returns false when it caught something.
    template <typename Fn>
    static bool Guard(Component* c, const char* callback, Fn&& fn);
    static void ReportException(Component* c, const char* callback, const char* what, bool missingRef);

    size_t PendingInvokeCount() const { return invokeHeap_.size(); }
    size_t RunningSequenceCount() const { return sequences_.size(); }

private:
    friend class SceneObject;
    friend class Component;
    friend struct WaitSeconds;
    friend struct WaitRealSeconds;
    friend struct NextFrame;
    friend struct Until;

    // Objects by name and by tag, so lookups visit the objects that match instead of the whole
    // scene; the default tag is not listed (most objects have it). Kept as objects are made,
    // renamed, retagged and destroyed.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Lookup = std::unordered_map<std::string, std::vector<SceneObject*>, NameHash, std::equal_to<>>;
    Lookup byName_, byTag_;
    bool tearingDown_ = false;
    void List(SceneObject* obj);
    void Unlist(SceneObject* obj);
    // The first object of `bucket` in scene order that `accept` takes.
    template <typename Accept>
    static SceneObject* FirstInOrder(const Lookup& lookup, std::string_view key, Accept&& accept);

    // Lifecycle plumbing.
    void Register(SceneObject* obj);
    void QueuePending(Component* c);
    void AwakeAndEnable(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void RequestDestroy(Object* target, float delay);
    void MarkDestroyRequested(Object* target);
    void DestroyNow(SceneObject* obj);
    void DestroyComponentNow(Component* c);
    template <typename Fn> void RunList(std::vector<Component*>& list, bool& dirty, const char* name, Fn&& fn);
    static void Compact(std::vector<Component*>& list, int Component::*slot);

    // Delayed calls.
    struct InvokeEntry {
        double due;
        uint64_t seq;
        Ref<Component> target;
        Name method;
        float interval;  // < 0: one-shot
        uint32_t epoch;
        bool operator>(const InvokeEntry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    void ScheduleInvoke(Component* c, Name method, float delay, float interval);
    void RunInvokes();

    // Timed sequences.
    enum class WaitKind { Scaled, Real, NextFrame, Until, Running };
    struct SeqRecord {
        uint64_t id;
        Ref<Component> owner;
        Component* ownerRaw;
        Sequence::Handle root;
        std::coroutine_handle<> current;
        WaitKind kind = WaitKind::Running;
        double until = 0;
        uint64_t frame = 0;
        std::function<bool()> condition;
        bool stopped = false;
        bool finished = false;
    };
    SequenceHandle StartSequence(Component* owner, Sequence seq);
    void StopSequencesOf(Component* owner);
    void StopSequenceById(uint64_t id);
    void ResumeRecord(SeqRecord& r);
    void RunSequences();
    void ReleaseRecord(SeqRecord& r);
    static SeqRecord* current_;

    std::string name_;
    int buildIndex_;
    static inline Scene* active_ = nullptr;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    int deferDepth_ = 0;
    std::vector<Ref<Component>> pending_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Component*> updateList_, fixedList_, lateList_;
    bool updateDirty_ = false, fixedDirty_ = false, lateDirty_ = false;

    std::priority_queue<InvokeEntry, std::vector<InvokeEntry>, std::greater<>> invokeHeap_;
    uint64_t invokeSeq_ = 0;
    std::vector<InvokeEntry> dueScratch_;

    std::vector<std::unique_ptr<SeqRecord>> sequences_;
    uint64_t nextSequenceId_ = 1;

    struct DelayedDestroy {
        double due;
        uint32_t index, generation;
    };
    std::vector<DelayedDestroy> destroyLater_;
    std::vector<Object*> destroyNow_;
    std::vector<std::pair<uint32_t, uint32_t>> destroyBatch_;  // storage of a destruction round

    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
};

// --- Template implementations ---

template <typename T>
T& Scene::GetSystem() {
    if (T* s = FindSystem<T>()) return *s;
    systems_.emplace_back(std::type_index(typeid(T)), std::make_unique<T>(*this));
    return static_cast<T&>(*systems_.back().second);
}

template <typename T>
T* Scene::FindSystem() const {
    for (const auto& [type, sys] : systems_)
        if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    return nullptr;
}

template <typename T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->IsDestroyRequested() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
        if (o->IsDestroyRequested() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

template <typename Fn>
bool Scene::Guard(Component* c, const char* callback, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const MissingReference& e) {
        ReportException(c, callback, e.what(), true);
    } catch (const std::exception& e) {
        ReportException(c, callback, e.what(), false);
    }
    return false;
}

}  // namespace engine
