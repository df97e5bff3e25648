/*
 * Keeps the slot table behind weak handles: constructing an Object takes a slot, and destroying it
 * clears the slot and raises its generation. Freed slots form a list linked through nextFree and
 * are reused before the table grows.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace engine {
namespace detail {

namespace {
// Starts with one slot, so index 0 can stand for an empty Ref and for the end of the free list.
std::vector<HandleSlot>& Storage() {
    static std::vector<HandleSlot> s(1);
    return s;
}
uint32_t& FreeHead() {
    static uint32_t head = 0;
    return head;
}
}  // namespace

HandleSlot* HandleTable::slots = Storage().data();
uint32_t HandleTable::capacity = 1;

uint32_t HandleTable::Allocate(Object* o) {
    auto& s = Storage();
    uint32_t index = FreeHead();
    if (index != 0) {
        FreeHead() = s[index].nextFree;
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
        // Growth may move the vector's buffer, so the pointer that Ref reads through is refreshed
        // here.
        slots = s.data();
        capacity = static_cast<uint32_t>(s.size());
    }
    s[index].object = o;
    return index;
}

void HandleTable::Release(uint32_t index) {
    auto& s = Storage();
    s[index].object = nullptr;
    ++s[index].generation;  // every Ref to the old object now reads as empty
    s[index].nextFree = FreeHead();
    // Last freed is first reused: after releasing 3, then 5, Allocate returns 5.
    FreeHead() = index;
}

void ThrowMissing(const char* typeName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeName;
    throw MissingReference("The reference to a " + name + " is missing or its object was destroyed");
}

}  // namespace detail

Object::Object() : handle_(detail::HandleTable::Allocate(this)) {}
Object::~Object() { detail::HandleTable::Release(handle_); }

}  // namespace engine
