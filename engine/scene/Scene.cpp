/*
 * Owns a scene's objects and runs the lifecycle of their components, from awake to destruction,
 * along with delayed calls and coroutine sequences. A new component passes through QueuePending to
 * AwakeAndEnable, which enters it in the update lists and the start queue; the update passes skip
 * it until RunStarts has reached it. Callbacks can create, disable or destroy things while a list
 * is being walked, so the passes go by index, removals leave null entries until a pass ends, and
 * destruction waits for ProcessDestroyQueue. The pending, start and delayed-call queues hold
 * handles, checked before use, because a target may be freed while it waits.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {

// The record whose coroutine is executing, null when none is. ResumeRecord sets and restores it,
// and the awaiters find through it where to store their wait.
Scene::SeqRecord* Scene::current_ = nullptr;

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // From here on List does nothing, and Unlist finds no bucket in the emptied maps and only
    // resets the slots.
    tearingDown_ = true;  // the lookups go with the scene
    byName_.clear();
    byTag_.clear();
    // Coroutine frames first: their locals may point at components.
    for (auto& r : sequences_)
        if (r->root) r->root.destroy();
    // The owners' sequenceCount_ is not lowered here. DestroyNow may therefore still call
    // StopSequencesOf for them, which then walks an empty list.
    sequences_.clear();
    // Then every object, roots first (children go with their root), with OnDisable/OnDestroy.
    std::vector<SceneObject*> roots;
    for (auto& o : objects_)
        if (!o->transform().parent()) roots.push_back(o.get());
    for (SceneObject* r : roots) DestroyNow(r);
    objects_.clear();
    systems_.clear();
    if (active_ == this) active_ = nullptr;
}

// --- Objects ---

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* obj = objects_.back().get();
    // Must equal the object's place in objects_; DestroyNow keeps this true when it moves another
    // object into a gap. The finders use it to order their matches.
    obj->sceneIndex_ = static_cast<int>(objects_.size()) - 1;
    List(obj);
    if (parent) obj->transform().SetParent(parent, false);
    return obj;
}

SceneObject* Scene::Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    SceneObject* obj = nullptr;
    {
        BuildScope scope(*this);
        obj = prefab.Build(*this);
        if (!obj) {
            Log::Error("The template " + prefab.name() + " built no object.");
            return nullptr;
        }
        if (parent) obj->transform().SetParent(parent, false);
        obj->transform().SetPositionAndRotation(position, rotation);
    }
    return obj;
}

SceneObject* Scene::Instantiate(const PrefabRef& prefab, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    // An unset reference throws, while a template that builds nothing logs an error and gives
    // null, so a caller has both outcomes to handle.
    if (!prefab) throw MissingReference("The object template to instantiate is not set");
    return Instantiate(*prefab, position, rotation, parent);
}

namespace {
constexpr const char* kDefaultTag = "Untagged";
}

// Enters the object under its current name and tag. Unlist finds the buckets by those same
// strings, so a rename has to unlist before the text changes and list again after it; otherwise
// the old bucket would keep the pointer.
void Scene::List(SceneObject* obj) {
    if (tearingDown_) return;
    auto add = [obj](Lookup& lookup, const std::string& key, int& slot) {
        auto it = lookup.find(std::string_view(key));
        if (it == lookup.end()) it = lookup.emplace(key, std::vector<SceneObject*>{}).first;
        // Remembering the place in the bucket lets Unlist remove the object without searching.
        slot = static_cast<int>(it->second.size());
        it->second.push_back(obj);
    };
    add(byName_, obj->name_, obj->nameSlot_);
    // Objects with the default tag are left out, so the tag finders handle that tag by walking
    // objects_.
    if (obj->tag_ != kDefaultTag) add(byTag_, obj->tag_, obj->tagSlot_);
}

// Fills the gap with the bucket's last entry and corrects that entry's slot: removing A from [A,
// B, C] leaves [C, B], with C now at slot 0. Buckets are therefore in no useful order. A slot of
// -1 means not listed, so a second call does nothing.
void Scene::Unlist(SceneObject* obj) {
    auto drop = [obj](Lookup& lookup, const std::string& key, int& slot, int SceneObject::*slotOf) {
        if (slot < 0) return;
        auto it = lookup.find(std::string_view(key));
        if (it != lookup.end() && static_cast<size_t>(slot) < it->second.size() && it->second[static_cast<size_t>(slot)] == obj) {
            std::vector<SceneObject*>& bucket = it->second;
            bucket[static_cast<size_t>(slot)] = bucket.back();
            bucket[static_cast<size_t>(slot)]->*slotOf = slot;
            bucket.pop_back();
        }
        slot = -1;
    };
    drop(byName_, obj->name_, obj->nameSlot_, &SceneObject::nameSlot_);
    drop(byTag_, obj->tag_, obj->tagSlot_, &SceneObject::tagSlot_);
}

// Picks the accepted object with the lowest sceneIndex_, since bucket order says nothing about
// scene order. The whole bucket is visited, but the index is compared first, so accept runs only
// for a candidate that would win.
template <typename Accept>
SceneObject* Scene::FirstInOrder(const Lookup& lookup, std::string_view key, Accept&& accept) {
    auto it = lookup.find(key);
    if (it == lookup.end()) return nullptr;
    SceneObject* best = nullptr;
    for (SceneObject* o : it->second)
        if ((!best || o->sceneIndex_ < best->sceneIndex_) && accept(*o)) best = o;
    return best;
}

SceneObject* Scene::Find(std::string_view name) const {
    return FirstInOrder(byName_, name, [](const SceneObject& o) { return o.activeInHierarchy() && !o.IsDestroyRequested(); });
}

SceneObject* Scene::FindIncludingInactive(std::string_view name) const {
    return FirstInOrder(byName_, name, [](const SceneObject& o) { return !o.IsDestroyRequested(); });
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    // The walk returns the first match in objects_, which has the lowest sceneIndex_, the same
    // choice FirstInOrder makes for listed tags.
    if (tag == kDefaultTag) {
        for (const auto& o : objects_)
            if (o->activeInHierarchy() && !o->IsDestroyRequested() && o->tag() == tag) return o.get();
        return nullptr;
    }
    return FirstInOrder(byTag_, tag, [](const SceneObject& o) { return o.activeInHierarchy() && !o.IsDestroyRequested(); });
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (tag == kDefaultTag) {
        for (const auto& o : objects_)
            if (o->activeInHierarchy() && !o->IsDestroyRequested() && o->tag() == tag) out.push_back(o.get());
        return out;
    }
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy() && !o->IsDestroyRequested()) out.push_back(o);
    // Scene order, as a walk over the scene finds them.
    std::sort(out.begin(), out.end(), [](const SceneObject* a, const SceneObject* b) { return a->sceneIndex_ < b->sceneIndex_; });
    return out;
}

// --- Lifecycle ---

void Scene::QueuePending(Component* c) {
    // While building is deferred, the component is only queued and FlushPending wakes it later.
    // Otherwise Awake and OnEnable run before this returns, provided the object is active.
    if (deferDepth_ > 0) {
        c->pending_ = true;
        pending_.emplace_back(c);
        return;
    }
    if (c->gameObject().activeInHierarchy()) AwakeAndEnable(c);
}

void Scene::FlushPending() {
    // Awake may create more objects; they join the end of the queue.
    for (size_t i = 0; i < pending_.size(); ++i) {
        // The handle gives null if the component was freed while it waited. The entry is fetched
        // by index because Awake can grow pending_ and move its storage.
        Component* c = pending_[i].Get();
        if (!c) continue;
        c->pending_ = false;
        if (c->gameObject().activeInHierarchy() && !c->IsDestroyRequested()) AwakeAndEnable(c);
    }
    pending_.clear();
}

void Scene::AwakeAndEnable(Component* c) {
    if (!c->awoken_) {
        // Set before the call, so that Awake runs once even if it leads back here for the same
        // component.
        c->awoken_ = true;
        Guard(c, "Awake", [&] { c->Awake(); });
    }
    // Checked after Awake because Awake itself may disable the component, deactivate its object,
    // request its destruction or already have led to its enabling.
    if (c->enabled_ && !c->enableCalled_ && c->gameObject().activeInHierarchy() && !c->IsDestroyRequested())
        EnableComponent(c);
}

void Scene::EnableComponent(Component* c) {
    c->enableCalled_ = true;
    AddToLists(c);
    // Start happens once in a component's life. startQueued_ prevents a second entry when a
    // component is disabled and enabled again before RunStarts gets to it.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.emplace_back(c);
    }
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void Scene::DisableComponent(Component* c) {
    // A waiting start entry stays in the queue; RunStarts passes over it while this flag is false,
    // and a later enable can queue the component anew.
    c->enableCalled_ = false;
    RemoveFromLists(c);
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
}

void Scene::AddToLists(Component* c) {
    // A slot below zero means not in that list, which makes repeated calls harmless. A component
    // that is enabled again after its removal goes to the end, so its place in the update order
    // changes.
    if ((c->hooks_ & kHookUpdate) && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(updateList_.size());
        updateList_.push_back(c);
    }
    if ((c->hooks_ & kHookFixedUpdate) && c->fixedSlot_ < 0) {
        c->fixedSlot_ = static_cast<int>(fixedList_.size());
        fixedList_.push_back(c);
    }
    if ((c->hooks_ & kHookLateUpdate) && c->lateSlot_ < 0) {
        c->lateSlot_ = static_cast<int>(lateList_.size());
        lateList_.push_back(c);
    }
}

// Entries become null instead of being erased, because this may be called from a callback while
// RunList walks the same list; erasing would shift the entries and make the pass skip one. The
// dirty flag has RunList close the gaps afterwards.
void Scene::RemoveFromLists(Component* c) {
    if (c->updateSlot_ >= 0) {
        updateList_[static_cast<size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        updateDirty_ = true;
    }
    if (c->fixedSlot_ >= 0) {
        fixedList_[static_cast<size_t>(c->fixedSlot_)] = nullptr;
        c->fixedSlot_ = -1;
        fixedDirty_ = true;
    }
    if (c->lateSlot_ >= 0) {
        lateList_[static_cast<size_t>(c->lateSlot_)] = nullptr;
        c->lateSlot_ = -1;
        lateDirty_ = true;
    }
}

// Closes the gaps without changing the order and rewrites the slots: [A, null, B] becomes [A, B],
// and B's slot goes from 2 to 1.
void Scene::Compact(std::vector<Component*>& list, int Component::*slot) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[w] = list[r];
        list[w]->*slot = static_cast<int>(w);
        ++w;
    }
    list.resize(w);
}

void Scene::RunStarts() {
    // Start may enable further components; they start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        if (!c) continue;
        c->startQueued_ = false;
        // Disabled since it was queued, so it is dropped without Start. startQueued_ was cleared
        // just above, which lets the next EnableComponent queue it again.
        if (c->started_ || !c->enableCalled_) continue;
        c->started_ = true;
        Guard(c, "Start", [&] { c->Start(); });
    }
    startQueue_.clear();
}

template <typename Fn>
void Scene::RunList(std::vector<Component*>& list, bool& dirty, const char* name, Fn&& fn) {
    // Components added during the pass wait for the next one.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // Read from the list at each step, since a callback may null a later entry or grow the
        // list and move its storage.
        Component* c = list[i];
        // A component enabled after the last RunStarts is already listed but must not be updated
        // before its Start.
        if (!c || !c->started_) continue;
        Guard(c, name, [&] { fn(c); });
    }
    // Compacting waits until the loop is over, so the list cannot shrink below n during the pass.
    // The list's address tells which slot field to rewrite.
    if (dirty) {
        int Component::*slot = &list == &updateList_ ? &Component::updateSlot_
                               : &list == &fixedList_ ? &Component::fixedSlot_
                                                      : &Component::lateSlot_;
        Compact(list, slot);
        dirty = false;
    }
}

void Scene::RunFixedUpdate() {
    RunList(fixedList_, fixedDirty_, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
}
void Scene::RunUpdate() {
    RunList(updateList_, updateDirty_, "Update", [](Component* c) { c->Update(); });
}
void Scene::RunLateUpdate() {
    RunList(lateList_, lateDirty_, "LateUpdate", [](Component* c) { c->LateUpdate(); });
}

void Scene::RunSystemsFixed(float dt) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->FixedStep(dt);
}
void Scene::RunSystemsAnimate(float dt) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->Animate(dt);
}
void Scene::RunSystemsLate() {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->LateFrame();
}

// Delayed calls come first. A sequence that one of them starts runs to its first wait at once, and
// RunSequences then leaves it for a later frame because its wait carries this frame's number.
void Scene::RunScheduled() {
    RunInvokes();
    RunSequences();
}

void Scene::BroadcastApplicationPause(bool paused) {
    // Indexes and sizes are read afresh at each step because a handler may create objects or add
    // components.
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (!o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if ((c->hooks_ & kHookApplicationPause) && c->isActiveAndEnabled())
                Guard(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

void Scene::ReportException(Component* c, const char* callback, const char* what, bool missingRef) {
    std::string where = c && c->object_ ? c->object_->name() + " (" + c->TypeName() + "." + callback + ")"
                                        : std::string(callback);
    Log::Error(std::string(missingRef ? "MissingReference in " : "Exception in ") + where + ": " + what);
}

// --- Destruction ---

void Scene::RequestDestroy(Object* target, float delay) {
    if (delay > 0.0f) {
        // Stored as index and generation instead of a pointer, because the target may be freed
        // before the time comes. It is not marked yet, so until then the finders still return it.
        destroyLater_.push_back({Time::timeAsDouble() + delay, target->HandleIndex(), target->HandleGeneration()});
        return;
    }
    if (target->destroyRequested_) return;
    MarkDestroyRequested(target);
}

void Scene::MarkDestroyRequested(Object* target) {
    target->destroyRequested_ = true;
    // Searches by component pass over one waiting to go: what they found may have changed.
    if (auto* c = dynamic_cast<Component*>(target); c && c->families_) ++SceneObject::familyLinksVersion_;
    destroyNow_.push_back(target);
}

void Scene::ProcessDestroyQueue() {
    if (!destroyLater_.empty()) {
        double now = Time::timeAsDouble();
        size_t w = 0;
        for (size_t i = 0; i < destroyLater_.size(); ++i) {
            DelayedDestroy d = destroyLater_[i];
            // An entry whose generation no longer matches, or whose target is already marked, is
            // simply dropped. Entries not yet due are moved down in place and keep their order.
            if (d.due <= now) {
                const detail::HandleSlot& s = detail::HandleTable::slots[d.index];
                if (s.generation == d.generation && s.object && !s.object->destroyRequested_)
                    MarkDestroyRequested(s.object);
            } else {
                destroyLater_[w++] = d;
            }
        }
        destroyLater_.resize(w);
    }
    // OnDestroy may request more; handles guard against targets freed with their parent.
    while (!destroyNow_.empty()) {
        // The round's list reuses the storage of earlier rounds.
        std::vector<std::pair<uint32_t, uint32_t>> batch;
        batch.swap(destroyBatch_);
        batch.clear();
        for (Object* o : destroyNow_) batch.emplace_back(o->HandleIndex(), o->HandleGeneration());
        destroyNow_.clear();
        for (auto [index, gen] : batch) {
            const detail::HandleSlot& s = detail::HandleTable::slots[index];
            if (s.generation != gen || !s.object) continue;
            if (auto* obj = dynamic_cast<SceneObject*>(s.object))
                DestroyNow(obj);
            else if (auto* comp = dynamic_cast<Component*>(s.object))
                DestroyComponentNow(comp);
        }
        destroyBatch_.swap(batch);
    }
}

void Scene::DestroyComponentNow(Component* c) {
    SceneObject& obj = c->gameObject();
    // The order matters: OnDisable comes while the component is whole, its sequences end next, and
    // OnDestroy follows only if Awake ran.
    if (c->enableCalled_) DisableComponent(c);
    if (c->sequenceCount_ > 0) StopSequencesOf(c);
    if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    // Nothing is left to remove unless a callback put the component back in a list. The lists hold
    // plain pointers, so it must be out before the erase below frees it.
    RemoveFromLists(c);
    if (c->families_) ++SceneObject::familyLinksVersion_;
    auto& comps = obj.components_;
    auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);
}

// The loop over the children ends because each child, as it is destroyed, takes itself out of its
// parent's list further down.
void Scene::DestroyNow(SceneObject* obj) {
    // Children first, so a parent's OnDestroy still sees nothing half-gone above it.
    while (!obj->transform().children().empty()) DestroyNow(&obj->transform().children().back()->gameObject());
    // All components are disabled and their sequences stopped in a first pass, so no OnDestroy in
    // the second runs beside a sibling that is still enabled.
    for (auto& cp : obj->components_) {
        Component* c = cp.get();
        if (c == obj->transform_) continue;
        if (c->enableCalled_) DisableComponent(c);
        if (c->sequenceCount_ > 0) StopSequencesOf(c);
    }
    for (auto& cp : obj->components_) {
        Component* c = cp.get();
        if (c != obj->transform_ && c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
        RemoveFromLists(c);
    }
    if (obj->componentFamilies_) ++SceneObject::familyLinksVersion_;
    if (Transform* p = obj->transform().parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &obj->transform()), sib.end());
        obj->transform().parent_ = nullptr;
    }
    // Must come before the object is freed, since the lookups hold plain pointers and need its
    // name and tag to find the buckets.
    Unlist(obj);
    // Swap-remove from the scene's list.
    int idx = obj->sceneIndex_;
    if (idx >= 0 && static_cast<size_t>(idx) < objects_.size() && objects_[static_cast<size_t>(idx)].get() == obj) {
        // Held here so that the object is freed only after objects_ and the moved object's index
        // agree again. Destroying B in [A, B, C, D] leaves [A, D, C] with D at index 1, so D then
        // comes before C in scene order.
        std::unique_ptr<SceneObject> doomed = std::move(objects_[static_cast<size_t>(idx)]);
        // When the doomed object is the last one there is nothing to move, and its entry is
        // already null, so setting an index through it would crash.
        if (static_cast<size_t>(idx) != objects_.size() - 1) {
            objects_[static_cast<size_t>(idx)] = std::move(objects_.back());
            objects_[static_cast<size_t>(idx)]->sceneIndex_ = idx;
        }
        objects_.pop_back();
        doomed.reset();
    }
}

// --- Delayed calls by name ---

void Scene::ScheduleInvoke(Component* c, Name method, float delay, float interval) {
    // The counter is kept per method name. The entry copies its epoch, and RunInvokes discards an
    // entry whose epoch has since changed, so a cancelled call need not be searched for in the
    // heap.
    Component::InvokeCounter& counter = c->Counter(method);
    ++counter.pending;
    invokeHeap_.push({Time::timeAsDouble() + std::max(0.0f, delay), invokeSeq_++, Ref<Component>(c), method,
                      interval, counter.epoch});
}

void Scene::RunInvokes() {
    if (invokeHeap_.empty()) return;
    double now = Time::timeAsDouble();
    uint64_t limit = invokeSeq_;  // calls scheduled while firing wait for the next frame
    // Due calls are gathered before any is run, so one that is scheduled by a callback, even with
    // no delay, waits for a later frame.
    dueScratch_.clear();
    std::vector<InvokeEntry> later;
    while (!invokeHeap_.empty() && invokeHeap_.top().due <= now) {
        if (invokeHeap_.top().seq >= limit)
            later.push_back(invokeHeap_.top());
        else
            dueScratch_.push_back(invokeHeap_.top());
        invokeHeap_.pop();
    }
    for (auto& e : later) invokeHeap_.push(e);
    for (size_t i = 0; i < dueScratch_.size(); ++i) {
        InvokeEntry e = dueScratch_[i];
        Component* c = e.target.Get();
        if (!c || c->IsDestroyRequested()) continue;
        Component::InvokeCounter& counter = c->Counter(e.method);
        if (counter.epoch != e.epoch) continue;  // cancelled
        const MethodEntry* m = c->methods_->Find(e.method);
        if (!m) continue;
        // An interval of zero or more repeats; a negative one means a single call.
        bool repeating = e.interval >= 0.0f;
        // Lowered before the call, so the method no longer counts itself as pending and may
        // schedule itself again.
        if (!repeating) --counter.pending;
        Guard(c, e.method.Str().c_str(), [&] { m->call(c, 0.0f); });
        if (repeating) {
            // Look the counter up again: the call may have scheduled new names.
            Component* again = e.target.Get();
            // The call may have freed its component or cancelled its own repetition; in either
            // case it is not queued again.
            if (again && again->Counter(e.method).epoch == e.epoch) {
                // Counted from the due time, not from now, so the rhythm does not drift: a call
                // due at 1.0 s that fires at 1.05 s with an interval of 0.1 s is next due at 1.1
                // s. It fires at most once a frame, however short the interval, and the lower
                // bound keeps the due time moving.
                e.due += std::max(e.interval, 1e-4f);
                e.seq = invokeSeq_++;
                invokeHeap_.push(e);
            }
        }
    }
    dueScratch_.clear();
}

// --- Timed sequences ---

SequenceHandle Scene::StartSequence(Component* owner, Sequence seq) {
    if (!seq.Valid()) return {};
    if (!owner->gameObject().activeInHierarchy()) {
        Log::Warning("Sequence couldn't be started because the object '" + owner->name() + "' is inactive!");
        return {};
    }
    auto rec = std::make_unique<SeqRecord>();
    rec->id = nextSequenceId_++;
    rec->owner = owner;
    rec->ownerRaw = owner;
    rec->root = seq.Release();
    rec->current = rec->root;
    SeqRecord& r = *rec;
    ++owner->sequenceCount_;
    // Listed before the first resume, because the sequence may start others while it runs. The
    // reference r survives growth of the list, since the record itself lives on the heap.
    sequences_.push_back(std::move(rec));
    SequenceHandle handle(r.id);
    // Runs the sequence up to its first wait, or to its end, before the caller gets the handle.
    ResumeRecord(r);
    return handle;
}

void Scene::ResumeRecord(SeqRecord& r) {
    // A running sequence may start another, which nests this call; restoring the outer record lets
    // the outer sequence's next wait reach its own record.
    SeqRecord* previous = current_;
    current_ = &r;
    // Tells the stop functions that the coroutine is executing. They then only set stopped,
    // because destroying a coroutine that is not suspended is undefined behaviour; the release
    // follows below.
    r.kind = WaitKind::Running;
    // current is the innermost coroutine that waits, which may be a sequence awaited by the root.
    // On the first run it is the root.
    std::coroutine_handle<> h = r.current ? r.current : std::coroutine_handle<>(r.root);
    h.resume();
    current_ = previous;
    if (r.root.done()) {
        r.finished = true;
        // The exception pointer is copied out of the promise and reported before ReleaseRecord
        // destroys the coroutine that holds it.
        if (auto err = r.root.promise().error) {
            Component* owner = r.owner.Get();
            Guard(owner, "sequence", [&] { std::rethrow_exception(err); });
        }
        ReleaseRecord(r);
    } else if (r.stopped) {
        ReleaseRecord(r);
    }
}

void Scene::ReleaseRecord(SeqRecord& r) {
    // The handle is cleared after destruction, so a second release neither destroys twice nor
    // lowers the owner's count twice. The record stays in sequences_ until RunSequences drops it.
    if (r.root) {
        r.root.destroy();
        r.root = {};
        r.current = {};
        if (Component* o = r.owner.Get()) --o->sequenceCount_;
    }
    r.stopped = true;
}

void Scene::StopSequencesOf(Component* owner) {
    if (owner->sequenceCount_ == 0) return;
    for (auto& rp : sequences_) {
        SeqRecord& r = *rp;
        if (r.ownerRaw != owner || r.stopped || r.finished) continue;
        r.stopped = true;
        // Nothing is erased from sequences_ here, because the call may come from a sequence that
        // RunSequences is resuming.
        if (r.kind != WaitKind::Running) ReleaseRecord(r);  // a running one is released after it yields
    }
}

void Scene::StopSequenceById(uint64_t id) {
    for (auto& rp : sequences_) {
        SeqRecord& r = *rp;
        if (r.id != id || r.stopped || r.finished) continue;
        r.stopped = true;
        if (r.kind != WaitKind::Running) ReleaseRecord(r);
    }
}

void Scene::RunSequences() {
    if (sequences_.empty()) return;
    uint64_t frame = Time::frameCount();
    double now = Time::timeAsDouble();
    double real = Time::realtimeAsDouble();
    // Sequences started during the loop lie beyond n and are left for a later frame.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        SeqRecord& r = *sequences_[i];
        // A wait begun in this frame is not looked at until the next one, so even a wait of zero
        // seconds lasts one frame, and a loop of such waits cannot hold up the frame.
        if (r.stopped || r.finished || r.frame >= frame) continue;
        bool ready = false;
        switch (r.kind) {
            // The wait ends in the first frame at or past its time: 0.1 s begun at 2.0 s, with
            // frames of 0.04 s, ends at 2.12 s.
            case WaitKind::Scaled: ready = now >= r.until; break;
            case WaitKind::Real: ready = real >= r.until; break;
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Until: {
                Component* owner = r.owner.Get();
                // If the condition fails under Guard, the sequence is ended, not tested again in
                // each frame.
                if (!Guard(owner, "sequence condition", [&] { ready = r.condition(); })) {
                    ReleaseRecord(r);
                    continue;
                }
                break;
            }
            case WaitKind::Running: break;
        }
        if (ready) ResumeRecord(r);
    }
    // Drop ended records, keeping start order.
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const auto& r) { return r->stopped || r->finished; }),
                     sequences_.end());
}

// The awaiters record what the running sequence waits for.
#define GS_CURRENT_RECORD()                                                                        \
    if (!Scene::current_) {                                                                        \
        Log::Error("A timed sequence waited outside the frame loop; start it with StartSequence."); \
        return;                                                                                    \
    }                                                                                              \
    Scene::SeqRecord& r = *Scene::current_

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    // With no sequence running, the macro logs an error and returns. The coroutine stays
    // suspended, and no record exists that would resume it.
    GS_CURRENT_RECORD();
    r.current = h;
    r.kind = Scene::WaitKind::Scaled;
    // Counted from the clock at the moment of waiting, so the lateness of one wait adds to the
    // next when a sequence waits in a loop.
    r.until = Time::timeAsDouble() + seconds;
    r.frame = Time::frameCount();
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<> h) const {
    GS_CURRENT_RECORD();
    r.current = h;
    r.kind = Scene::WaitKind::Real;
    // This clock takes the unscaled frame time, so a time scale of zero, which holds a
    // WaitSeconds, does not hold this wait.
    r.until = Time::realtimeAsDouble() + seconds;
    r.frame = Time::frameCount();
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    GS_CURRENT_RECORD();
    r.current = h;
    r.kind = Scene::WaitKind::NextFrame;
    // The frame number is the whole condition here; RunSequences resumes the record as soon as the
    // count has moved on.
    r.frame = Time::frameCount();
}

void Until::await_suspend(std::coroutine_handle<> h) {
    GS_CURRENT_RECORD();
    r.current = h;
    r.kind = Scene::WaitKind::Until;
    // Moved into the record, where RunSequences calls it once a frame, for the first time in the
    // frame after this one.
    r.condition = std::move(condition);
    r.frame = Time::frameCount();
}

// When an awaited sequence ends, control passes straight to the one that awaited it, within the
// same resume and without losing a frame. The root has no continuation, so the no-op handle
// returns control to ResumeRecord, which then finds the root done.
std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto c = h.promise().continuation) return c;
    return std::noop_coroutine();
}

}  // namespace engine
