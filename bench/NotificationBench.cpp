// Loading the notification schedule: time per entry must not grow with the number of entries
// (a repeated-id search per entry once made 95,000 entries take seconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/BenchWorld.h"
#include "engine/kits/DesktopNotifications.h"

using namespace engine;

namespace {

std::string Schedule(int entries) {
    std::string text = R"({"nextId": 1, "channels": [], "notifications": [)";
    for (int i = 1; i <= entries; ++i)
        text += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(i) +
                R"(, "channel": "default_channel", "title": "Test Notification", "text": "This is a test notification!", )"
                R"("smallIcon": "app_icon_small", "largeIcon": "app_icon_large", "fireTime": 1800000000000, "status": "scheduled"})";
    return text + "]}";
}

// Arg: the number of entries. The schedule is read from text, as a start reads the file.
void BM_NotificationScheduleLoad(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    bench::HeadlessGame game;  // private data folder: nothing is written to a real one
    const std::string text = Schedule(entries);
    DesktopNotifications service([] { return WallClock::time_point(std::chrono::seconds(1'700'000'000)); });
    for (auto _ : state) service.LoadFromText(text);
    state.counters["entries"] = entries;
}
BENCHMARK(BM_NotificationScheduleLoad)
    ->ArgName("entries")
    ->Arg(9500)
    ->Arg(95000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
