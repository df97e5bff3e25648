// Prefetch: asks for an object's cache lines ahead of their use.
//
// A crowd's objects lie all over the heap, and a pass over them (the physics sync, the update
// list) waits on one miss after another. Asked for a few places ahead, their misses overlap.
// A hint only: a wrong or stale address costs a wasted request, never a fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr size_t kCacheLine = 64;

// Every line that [p + offset, p + offset + bytes) touches.
inline void Prefetch(const void* p, size_t offset = 0, size_t bytes = kCacheLine) {
    if (!p || bytes == 0) return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + offset) & ~uintptr_t{kCacheLine - 1};
    const uintptr_t end = reinterpret_cast<uintptr_t>(p) + offset + bytes;
    for (uintptr_t a = first; a < end; a += kCacheLine) __builtin_prefetch(reinterpret_cast<const void*>(a));
}

}  // namespace engine
