// Any bytes as the settings file: read as settings or as empty, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetPrinting(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Settings::LoadFromText(text);
    (void)engine::Settings::GetInt("Mode", 0);
    (void)engine::Settings::GetString("Name");
    return 0;
}
