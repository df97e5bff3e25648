// Component: a piece of behaviour or data attached to a SceneObject.
//
// Lifecycle hooks are opt-in: the engine only calls the per-frame steps a class overrides
// (detected when the component is added), so a component without Update costs nothing per frame.
// Operations reachable by name (delayed calls, messages, animation events) are published in one
// table per class, declared with GS_METHODS in the class and defined with GS_DEFINE_METHODS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Name.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Collider;
struct Collision;
class Sequence;
class SequenceHandle;

// One by-name operation of a class: takes no argument or one float.
struct MethodEntry {
    Name name;
    void (*call)(class Component*, float);
    bool takesFloat;
};

// The by-name operations of one class, including those inherited from its bases.
class MethodTable {
public:
    MethodTable(const MethodTable* base, std::initializer_list<MethodEntry> entries);
    const MethodEntry* Find(Name name) const;
    const std::vector<MethodEntry>& Entries() const { return entries_; }

private:
    std::vector<MethodEntry> entries_;
};

// Which opt-in steps a component class overrides.
enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookCollision = 1u << 3,
    kHookTrigger = 1u << 4,
    kHookAnimatorMove = 1u << 5,
    kHookAnimatorIK = 1u << 6,
    kHookApplicationPause = 1u << 7,
};

// Fast type tests for the component classes scene-wide code looks for most (the UI walk, the
// render phase finding a body's animator): such a class declares `static constexpr uint32_t kFamily` with its own bit and
// its bases' bits, and GetComponent of it compares bits instead of casting. Classes derived from
// one without a bit of their own inherit its bits, and are found as it.
enum ComponentFamily : uint32_t {
    kFamilyUIRect = 1u << 0,
    kFamilyCanvas = 1u << 1,
    kFamilyGraphic = 1u << 2,
    kFamilyImage = 1u << 3,
    kFamilyText = 1u << 4,
    kFamilySlider = 1u << 5,
    kFamilyButton = 1u << 6,
    kFamilyAnimator = 1u << 7,
    kFamilyRigidBody = 1u << 8,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& gameObject() const { return *object_; }
    Transform& transform() const;
    // The object's name (components have no name of their own).
    const std::string& name() const;
    // Demangled class name, for log lines.
    std::string TypeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Typed lookups on the own object, its children and its parents.
    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Delayed calls by name (scaled game time). Names must be in the class's method table.
    void Invoke(Name method, float delay);
    void InvokeRepeating(Name method, float firstDelay, float interval);
    void CancelInvoke(Name method);
    void CancelInvoke();
    bool IsInvoking(Name method) const;

    // Timed sequences run on this component; they stop when its object becomes inactive or is
    // destroyed, or on StopAllSequences, but not when only the component is disabled.
    SequenceHandle StartSequence(Sequence seq);
    void StopSequence(const SequenceHandle& handle);
    void StopAllSequences();

    // Calls `method` on every component of `target` that publishes it; no receiver is fine.
    static void SendMessage(SceneObject& target, Name method, float value = 0.0f);
    // Calls a by-name operation on this component; false when it is not in the table.
    bool CallByName(Name method, float value = 0.0f);

    const MethodTable& Methods() const { return *methods_; }
    uint32_t Hooks() const { return hooks_; }
    // The ComponentFamily bits of the component's class (0 for most classes).
    uint32_t Families() const { return families_; }
    static const MethodTable& StaticMethods();

    // --- Lifecycle hooks (override what you use) ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAnimatorMove() {}
    virtual void OnAnimatorIK(int /*layer*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class SceneObject;
    friend class Scene;
    template <typename T> friend struct ComponentTraits;

    SceneObject* object_ = nullptr;
    const MethodTable* methods_ = nullptr;
    uint32_t hooks_ = 0;
    uint32_t families_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable is owed
    bool started_ = false;
    bool startQueued_ = false;
    bool pending_ = false;       // waiting for the scene to finish building
    int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
    uint32_t sequenceCount_ = 0;
    // Pending delayed calls per name; bumping the epoch cancels the queued ones.
    struct InvokeCounter {
        Name name;
        int pending;
        uint32_t epoch;
    };
    std::vector<InvokeCounter> invokeCounters_;
    InvokeCounter& Counter(Name name);
    const InvokeCounter* FindCounter(Name name) const;
};

// Declares the class's by-name table; put it in the class body.
#define GS_METHODS() static const ::engine::MethodTable& StaticMethods()

// Entries for GS_DEFINE_METHODS: a no-argument operation, or one taking a float.
#define GS_M(Class, Method) \
    ::engine::MethodEntry { #Method, [](::engine::Component* c, float) { static_cast<Class*>(c)->Method(); }, false }
#define GS_MF(Class, Method)                                                                             \
    ::engine::MethodEntry {                                                                              \
        #Method, [](::engine::Component* c, float v) { static_cast<Class*>(c)->Method(v); }, true        \
    }

// Defines Class::StaticMethods() with its own entries on top of Base's.
#define GS_DEFINE_METHODS(Class, Base, ...)                                       \
    const ::engine::MethodTable& Class::StaticMethods() {                         \
        static const ::engine::MethodTable table(&Base::StaticMethods(), {__VA_ARGS__}); \
        return table;                                                             \
    }

}  // namespace engine
