// SceneObject: a named node of a scene with a tag, a layer, an active flag, a Transform and an
// ordered list of components.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t);
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // Static objects never move; the navigation mesh is built from their colliders.
    bool isStatic() const { return isStatic_; }
    void SetStatic(bool s) { isStatic_ = s; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    // Position in the scene's object list (the order of scene-wide lookups).
    int sceneIndex() const { return sceneIndex_; }

    // Adds a component of type T; its Awake and OnEnable run at once, or when the scene being
    // built is finished.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);

    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The hooks of every component ever attached (kHook* bits): a caller looking for a receiver of
    // one skips the components when none has it. Removing a component leaves its bits.
    uint32_t componentHooks() const { return componentHooks_; }
    // The same for component families (kFamily* bits).
    uint32_t componentFamilies() const { return componentFamilies_; }

    // Changes whenever an object's parent changes or a component of a family (kFamily* bits)
    // joins or leaves an object, anywhere: what a search up or down the hierarchy for such a
    // component finds holds while it stays the same.
    static uint32_t familyLinksVersion() { return familyLinksVersion_; }

    // Deferred removal of the object (and its children) or of a component.
    static void Destroy(SceneObject* obj, float delay = 0.0f);
    static void Destroy(Component* c, float delay = 0.0f);

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    void Attach(std::unique_ptr<Component> c, uint32_t hooks, uint32_t families, const MethodTable* methods);
    void PropagateActive(bool parentActive);
    // Visits T components depth-first; stops when `fn` returns false. Returns false if stopped.
    template <typename T, typename Fn> bool VisitChildren(bool includeInactive, Fn&& fn) const;

    static inline uint32_t familyLinksVersion_ = 0;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isStatic_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentHooks_ = 0;
    uint32_t componentFamilies_ = 0;  // the families of every component ever attached
    int sceneIndex_ = -1;
    // Places in the scene's lookups by name and by tag (-1: not listed).
    int nameSlot_ = -1, tagSlot_ = -1;
};

// --- Template implementations ---

template <typename T>
struct ComponentTraits {
    static uint32_t Hooks() {
        uint32_t h = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)> ||
                      !std::is_same_v<decltype(&T::OnCollisionExit), void (Component::*)(const Collision&)>)
            h |= kHookCollision;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
                      !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>)
            h |= kHookTrigger;
        if constexpr (!std::is_same_v<decltype(&T::OnAnimatorMove), void (Component::*)()>) h |= kHookAnimatorMove;
        if constexpr (!std::is_same_v<decltype(&T::OnAnimatorIK), void (Component::*)(int)>) h |= kHookAnimatorIK;
        if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>)
            h |= kHookApplicationPause;
        return h;
    }
    static constexpr uint32_t Families() {
        if constexpr (requires { T::kFamily; })
            return T::kFamily;
        else
            return 0;
    }
};

// Whether `c` is a T: by family bits when T has them, else by a cast.
template <typename T>
T* ComponentAs(Component* c) {
    if constexpr (ComponentTraits<T>::Families() != 0) {
        constexpr uint32_t bits = ComponentTraits<T>::Families();
        return (c->Families() & bits) == bits ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

template <typename T, typename... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), ComponentTraits<T>::Hooks(), ComponentTraits<T>::Families(), &T::StaticMethods());
    return ref;
}

template <typename T>
T* SceneObject::GetComponent() const {
    // An object that never had a component of the family has none (the UI asks every canvas's
    // parents for a canvas each frame).
    if constexpr (ComponentTraits<T>::Families() != 0)
        if ((componentFamilies_ & ComponentTraits<T>::Families()) != ComponentTraits<T>::Families()) return nullptr;
    for (const auto& c : components_)
        if (auto* p = ComponentAs<T>(c.get()); p && !c->IsDestroyRequested()) return p;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* p = ComponentAs<T>(c.get()); p && !c->IsDestroyRequested()) out.push_back(p);
    return out;
}

template <typename T, typename Fn>
bool SceneObject::VisitChildren(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    for (const auto& c : components_)
        if (auto* p = ComponentAs<T>(c.get()); p && !c->IsDestroyRequested())
            if (!fn(p)) return false;
    for (Transform* child : transform_->children())
        if (!child->gameObject().template VisitChildren<T>(includeInactive, fn)) return false;
    return true;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitChildren<T>(includeInactive, [&](T* p) {
        if (!found) found = p;
        return false;
    });
    return found;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitChildren<T>(includeInactive, [&](T* p) {
        out.push_back(p);
        return true;
    });
    return out;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* p = t->gameObject().template GetComponent<T>()) return p;
    return nullptr;
}

template <typename T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool inc) const {
    return object_->GetComponentInChildren<T>(inc);
}
template <typename T> T* Component::GetComponentInParent() const { return object_->GetComponentInParent<T>(); }
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return object_->GetComponentsInChildren<T>(inc);
}

}  // namespace engine
