/*
 * The base behaviour of scene components: calling methods by name, switching on and off, timed
 * calls and sequences. A MethodTable maps names to callables, and the lookups here go through the
 * component's methods_ pointer. Timed calls and sequences are handed to the scene that owns the
 * object, while the component keeps a counter per method name. Most of these methods therefore
 * need the component to be attached to an object already.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace engine {

MethodTable::MethodTable(const MethodTable* base, std::initializer_list<MethodEntry> entries) {
    // The base's entries are copied, not linked, so Find searches a single list and the base table
    // must be complete before this one is built.
    if (base) entries_ = base->entries_;
    for (const MethodEntry& e : entries) {
        // A derived class's entry replaces the base's of the same name (an override).
        bool replaced = false;
        // Replacing in place keeps the base's position in the list. A name given twice in
        // `entries` also ends up once, with the later one winning.
        for (MethodEntry& mine : entries_)
            if (mine.name == e.name) {
                mine = e;
                replaced = true;
            }
        if (!replaced) entries_.push_back(e);
    }
}

// The result points into the table and is good for as long as the table lives.
const MethodEntry* MethodTable::Find(Name name) const {
    for (const MethodEntry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const MethodTable& Component::StaticMethods() {
    static const MethodTable table(nullptr, {});
    return table;
}

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }

std::string Component::TypeName() const {
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string n = status == 0 && d ? d.get() : typeid(*this).name();
    // Drop namespaces for readable log lines.
    auto pos = n.rfind("::");
    // "engine::AudioSource" becomes "AudioSource"; a name without "::" stays whole.
    return pos == std::string::npos ? n : n.substr(pos + 2);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before Awake, while pending, or under an inactive object, only the flag is stored and the
    // scene is not told.
    if (!awoken_ || pending_ || !object_->activeInHierarchy()) return;
    // enableCalled_ keeps the calls paired: no second enable without a disable between, and no
    // disable for a component that was never enabled.
    if (on && !enableCalled_)
        object_->scene().EnableComponent(this);
    else if (!on && enableCalled_)
        object_->scene().DisableComponent(this);
}

// Finds the name's counter or adds one at zero. The reference points into a vector, so it must not
// be kept past an addition that outgrows the reserved room.
Component::InvokeCounter& Component::Counter(Name name) {
    for (InvokeCounter& c : invokeCounters_)
        if (c.name == name) return c;
    // Room for every name of the class at the first, so later names never allocate.
    if (invokeCounters_.empty()) invokeCounters_.reserve(methods_ ? methods_->Entries().size() : 1);
    invokeCounters_.push_back({name, 0, 0});
    return invokeCounters_.back();
}

const Component::InvokeCounter* Component::FindCounter(Name name) const {
    for (const InvokeCounter& c : invokeCounters_)
        if (c.name == name) return &c;
    return nullptr;
}

void Component::Invoke(Name method, float delay) {
    // An unknown name is reported at once, at the call that got it wrong, and nothing is
    // scheduled.
    if (!methods_->Find(method)) {
        Log::Error("Trying to Invoke method: " + TypeName() + "." + method.Str() + " couldn't be called.");
        return;
    }
    // The -1 stands where InvokeRepeating passes its interval: this call does not repeat.
    object_->scene().ScheduleInvoke(this, method, delay, -1.0f);
}

void Component::InvokeRepeating(Name method, float firstDelay, float interval) {
    if (!methods_->Find(method)) {
        Log::Error("Trying to Invoke method: " + TypeName() + "." + method.Str() + " couldn't be called.");
        return;
    }
    object_->scene().ScheduleInvoke(this, method, firstDelay, interval);
}

// Changes only the counter: the epoch moves on and the pending count drops to zero, so IsInvoking
// turns false at once. The scene's schedule is not touched here, and a name without a counter is
// left alone.
void Component::CancelInvoke(Name method) {
    for (InvokeCounter& c : invokeCounters_)
        if (c.name == method) {
            ++c.epoch;
            c.pending = 0;
        }
}

void Component::CancelInvoke() {
    for (InvokeCounter& c : invokeCounters_) {
        ++c.epoch;
        c.pending = 0;
    }
}

bool Component::IsInvoking(Name method) const {
    const InvokeCounter* c = FindCounter(method);
    return c && c->pending > 0;
}

SequenceHandle Component::StartSequence(Sequence seq) { return object_->scene().StartSequence(this, std::move(seq)); }
void Component::StopSequence(const SequenceHandle& handle) { object_->scene().StopSequenceById(handle.Id()); }
void Component::StopAllSequences() { object_->scene().StopSequencesOf(this); }

// Returns false for an unknown name without logging, so the caller decides whether that matters.
// Unlike SendMessage, the call is not wrapped in Scene::Guard.
bool Component::CallByName(Name method, float value) {
    const MethodEntry* e = methods_->Find(method);
    if (!e) return false;
    e->call(this, value);
    return true;
}

// Calls the method on each component of the target that has it, and passes over the others without
// an error.
void Component::SendMessage(SceneObject& target, Name method, float value) {
    // Index loop: a receiver may add components to the target.
    auto& comps = target.components_;
    for (size_t i = 0; i < comps.size(); ++i) {
        // Taken before the call, so growth of the list during the call does not affect which
        // component is used.
        Component* c = comps[i].get();
        // A component already marked for destruction can still be in the list, but gets no more
        // messages.
        if (c->IsDestroyRequested()) continue;
        const MethodEntry* e = c->methods_->Find(method);
        if (!e) continue;
        Scene::Guard(c, method.Str().c_str(), [&] { e->call(c, value); });
    }
}

}  // namespace engine
