/*
 * Manages a scene object's identity, component list and active state, and hands callbacks and
 * destruction to its Scene. The constructor installs the Transform, Attach takes in later
 * components, and SetActive pushes a change of effective state through the components first and
 * then down the children.
 */
#include "engine/core/SceneObject.h"

#include "engine/scene/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    // The Transform bypasses Attach: its flags are preset as if its callbacks had run, and it is
    // never queued with the scene.
    auto t = std::make_unique<Transform>();
    t->object_ = this;
    t->methods_ = &Component::StaticMethods();
    t->awoken_ = true;
    t->enableCalled_ = true;
    t->started_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string n) {
    if (n == name_) return;
    // Unlisted while the old name still stands, then listed again under the new one; SetTag keeps
    // the same order.
    scene_->Unlist(this);
    name_ = std::move(n);
    scene_->List(this);
}

void SceneObject::SetTag(std::string t) {
    if (t == tag_) return;
    scene_->Unlist(this);
    tag_ = std::move(t);
    scene_->List(this);
}

// Clamps to 0 through 31, so -1 becomes 0 and 40 becomes 31.
void SceneObject::SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

void SceneObject::Attach(std::unique_ptr<Component> c, uint32_t hooks, uint32_t families, const MethodTable* methods) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->hooks_ = hooks;
    componentHooks_ |= hooks;
    componentFamilies_ |= families;
    raw->families_ = families;
    if (families) ++familyLinksVersion_;
    raw->methods_ = methods;
    components_.push_back(std::move(c));
    // Queued last, so the component is owned and fully wired before the scene handles it.
    scene_->QueuePending(raw);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    PropagateActive(p ? p->gameObject().activeInHierarchy() : true);
}

void SceneObject::PropagateActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend only on the effective state, so the walk ends where that is unchanged:
    // activating an object under an inactive parent stops here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Index loops: callbacks may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->pending_ || c->IsDestroyRequested() || c == transform_) continue;
        if (now) {
            if (!c->awoken_)
                scene_->AwakeAndEnable(c);
            else if (c->enabled_ && !c->enableCalled_)
                scene_->EnableComponent(c);
        } else {
            if (c->enableCalled_) scene_->DisableComponent(c);
            // Tested apart from enableCalled_, so sequences stop even on a component that is not
            // enabled.
            if (c->sequenceCount_ > 0) scene_->StopSequencesOf(c);
        }
        if (activeInHierarchy_ != now) return;  // a callback flipped us back; that call propagated
    }
    const auto& kids = transform_->children();
    // Reads the member anew for each child instead of using now, because a child's callback may
    // flip this object midway.
    for (size_t i = 0; i < kids.size(); ++i) kids[i]->gameObject().PropagateActive(activeInHierarchy_);
}

void SceneObject::Destroy(SceneObject* obj, float delay) {
    if (obj) obj->scene_->RequestDestroy(obj, delay);
}

void SceneObject::Destroy(Component* c, float delay) {
    if (!c) return;
    // transform_ points at this component for the object's whole life, so it cannot be removed
    // alone.
    if (c == &c->gameObject().transform()) {
        Log::Error("Destroying the Transform of " + c->name() + " is not allowed; destroy the object instead.");
        return;
    }
    c->gameObject().scene_->RequestDestroy(c, delay);
}

}  // namespace engine
