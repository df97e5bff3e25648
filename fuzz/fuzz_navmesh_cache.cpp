// Any bytes as a navigation mesh cache file (the key read from the bytes themselves, so the
// checks past it are reached): rejected with a reason or read whole, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/navigation/NavMeshCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    constexpr size_t kKeyAt = 12, kKeyChars = 64;  // after the magic and the format number
    const std::string key = size >= kKeyAt + kKeyChars ? bytes.substr(kKeyAt, kKeyChars) : std::string(kKeyChars, '0');
    engine::NavMeshCache::Baked baked;
    std::string why;
    if (!engine::NavMeshCache::Decode(bytes, key, baked, why) && why.empty()) __builtin_trap();
    return 0;
}
