// Any bytes as the notification schedule: read as a schedule or as empty, never a crash or
// undefined behaviour (far fire times, huge or repeated ids), and what was read saves back.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/kits/DesktopNotifications.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace {
engine::DesktopNotifications& Service() {
    static std::unique_ptr<engine::DesktopNotifications> service = [] {
        engine::Log::SetPrinting(false);
        engine::Files::SetFlushToDisk(false);
        static char folder[] = "/tmp/gearshift-fuzz-XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        engine::Paths::SetDataFolder(folder);
        const auto now = engine::WallClock::time_point(std::chrono::seconds(1'700'000'000));
        return std::make_unique<engine::DesktopNotifications>([now] { return now; });
    }();
    return *service;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::DesktopNotifications& s = Service();
    s.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    for (int id : {1, 2, 5, 1 << 30})
        if (auto n = s.Find(id)) (void)s.Status(n->id);
    // Delivers what is due and writes the schedule back (times through the millisecond conversion).
    s.Tick();
    return 0;
}
