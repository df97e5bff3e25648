// Base of everything a scene owns (objects and components), and the weak handle Ref<T> to it.
//
// Each live Object holds a slot in one process-wide handle table. A Ref stores the slot and the
// slot's generation, so it reads as empty once the object is gone, without any reference count.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Object;

// Thrown when an empty Ref is used. The engine catches it where it calls a component, logs one
// line naming object, component and callback, and goes on with the frame.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

namespace detail {
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
struct HandleTable {
    static HandleSlot* slots;  // grows; index 0 is never used
    static uint32_t capacity;
    static uint32_t Allocate(Object* o);
    static void Release(uint32_t index);
};
[[noreturn]] void ThrowMissing(const char* typeName);
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleIndex() const { return handle_; }
    uint32_t HandleGeneration() const { return detail::HandleTable::slots[handle_].generation; }
    // True once Destroy has been requested (the object still exists until the end of the frame).
    bool IsDestroyRequested() const { return destroyRequested_; }

protected:
    bool destroyRequested_ = false;
    friend class Scene;

private:
    uint32_t handle_;
};

// Weak handle to an Object. Empty after the target is destroyed; using it then throws
// MissingReference.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: reads like assigning none
    Ref(T* p) { Assign(p); }  // NOLINT: a pointer converts to a handle implicitly
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) {  // NOLINT
        Assign(static_cast<T*>(o.Get()));
    }

    T* Get() const {
        if (index_ == 0) return nullptr;
        const detail::HandleSlot& s = detail::HandleTable::slots[index_];
        return s.generation == generation_ ? static_cast<T*>(static_cast<Object*>(s.object)) : nullptr;
    }
    // The target, or throws MissingReference.
    T& operator*() const { return *Checked(); }
    T* operator->() const { return Checked(); }
    T* Checked() const {
        T* p = Get();
        if (!p) detail::ThrowMissing(typeid(T).name());
        return p;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { index_ = 0; generation_ = 0; }

private:
    void Assign(T* p) {
        if (!p) {
            Reset();
            return;
        }
        const Object* o = p;
        index_ = o->HandleIndex();
        generation_ = o->HandleGeneration();
    }
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
