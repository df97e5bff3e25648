// Costs of free roam as it plays: the gameplay scene with its city, the hero on foot, the
// traffic and whole waves of enemies fighting the hero; headless runs of it against the clock;
// and its frame drawn through software OpenGL. (Its load is in SceneLoadBench.)
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>
#include <cstdlib>
#include <ostream>
#include <string>

#include "app/Autoplay.h"
#include "app/OffscreenGL.h"
#include "bench/BenchWorld.h"
#include "content/FreeRoamCrowd.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "hero/Manager.h"

using namespace engine;

namespace {

// One measured frame, apart so a profiler can pick the measured frames out of the settling ones
// (valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(Engine& engine) { engine.Frame(bench::FreeRoamWorld::kFrame); }

// Runs for profiling: GS_PROFILE_FRAMES=N measures N frames in one repetition.
int ProfileFrames() {
    const char* v = std::getenv("GS_PROFILE_FRAMES");
    return v ? std::max(1, std::atoi(v)) : 0;
}

// Arg: waves of ten enemies. Per enemy: the frame's cost above the empty city's, per enemy
// (the scripts subtract the 0-wave frame).
void BM_FreeRoamFrame(benchmark::State& state) {
    const int waves = static_cast<int>(state.range(0));
    bench::FreeRoamWorld world(waves);
    uint64_t steps = 0;
    for (auto _ : state) {
        MeasuredFrame(world.engine());
        steps += static_cast<uint64_t>(world.engine().fixedStepsLastFrame());
    }
    state.counters["enemies"] = content::LiveEnemies(world.scene());
    state.counters["engaged"] = world.EnemiesEngaged();
    state.counters["placed"] = world.enemiesPlaced();
    state.counters["steps_per_frame"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["colliders"] = world.scene().GetSystem<PhysicsWorld>().colliderCount();
}
// Ten seconds of play per repetition, so every repetition measures the same stretch of the fight.
BENCHMARK(BM_FreeRoamFrame)
    ->ArgName("waves")
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(ProfileFrames() ? ProfileFrames() : 600)
    ->Repetitions(ProfileFrames() ? 1 : 5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The spread of frame times over a minute of free roam with a hundred waves: each frame's time
// on this thread's CPU clock (so the machine's other work does not count), then the median, the
// 99th percentile and the worst frame. Target: the worst within twice the median.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_FreeRoamFrameSpread(benchmark::State& state) {
    bench::FreeRoamWorld world(static_cast<int>(state.range(0)));
    const int frames = ProfileFrames() ? ProfileFrames() : 3600;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    const NavigationSystem* nav = world.scene().FindSystem<NavigationSystem>();
    uint64_t mostSearches = 0;
    for (auto _ : state) {
        times.clear();
        for (int k = 0; k < frames; ++k) {
            const uint64_t before = nav ? nav->pathSearches() : 0;
            const double t0 = ThreadSeconds();
            MeasuredFrame(world.engine());
            times.push_back(ThreadSeconds() - t0);
            if (nav) mostSearches = std::max(mostSearches, nav->pathSearches() - before);
        }
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const size_t worstAt = static_cast<size_t>(std::max_element(times.begin(), times.end()) - times.begin());
    state.counters["median_ms"] = median * 1e3;
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100] * 1e3;
    state.counters["worst_ms"] = sorted.back() * 1e3;
    state.counters["worst_frame"] = static_cast<double>(worstAt);
    state.counters["worst_over_median"] = median > 0 ? sorted.back() / median : 0.0;
    state.counters["most_path_searches"] = static_cast<double>(mostSearches);
    // GS_SPREAD_DUMP=FILE keeps the frame times, one a line, for a closer look.
    if (const char* dump = std::getenv("GS_SPREAD_DUMP"))
        if (FILE* f = std::fopen(dump, "w")) {
            for (double t : times) std::fprintf(f, "%.4f\n", t * 1e3);
            std::fclose(f);
        }
    state.counters["enemies"] = content::LiveEnemies(world.scene());
}
BENCHMARK(BM_FreeRoamFrameSpread)
    ->ArgName("waves")
    ->Arg(100)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

// A headless free-roam run with ten waves alive, as `--headless` plays it: fixed frame time,
// null devices. Reports how many times faster than real time the game runs.
constexpr int kClockFrames = 600;  // ten seconds of game time per iteration

// Runs `frame` kClockFrames times per iteration against the wall clock; sets the counters.
template <typename Frame>
void AgainstTheClock(benchmark::State& state, bench::FreeRoamWorld& world, Frame&& frame) {
    double wall = 0, game = 0;
    for (auto _ : state) {
        const double t0 = Time::timeAsDouble();
        auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kClockFrames; ++k) frame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game += Time::timeAsDouble() - t0;
    }
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0.0;
    state.counters["enemies"] = content::LiveEnemies(world.scene());
}

void BM_HeadlessFreeRoam(benchmark::State& state) {
    bench::FreeRoamWorld world(static_cast<int>(state.range(0)));
    AgainstTheClock(state, world, [&] { world.engine().Frame(bench::FreeRoamWorld::kFrame); });
}
BENCHMARK(BM_HeadlessFreeRoam)
    ->ArgName("waves")
    ->Arg(10)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same with the autoplay bot playing (`--headless --autoplay --mode free`): it walks, drives,
// aims and shoots through the named inputs, and every tenth kill brings a new wave.
void BM_HeadlessAutoplayFreeRoam(benchmark::State& state) {
    bench::FreeRoamWorld world(static_cast<int>(state.range(0)));
    world.input().ReleaseAll();
    app::AutoplayChoice choice;
    choice.mode = 0;
    std::ostream quiet(nullptr);  // the bot's event lines go nowhere
    app::Autoplay bot(world.input(), choice, quiet, [] {});
    AgainstTheClock(state, world, [&] {
        bot.Step(bench::FreeRoamWorld::kFrame);
        world.engine().Frame(bench::FreeRoamWorld::kFrame);
    });
    const game::Manager* manager = game::Manager::Instance.Get();
    state.counters["kills"] = manager ? manager->KillCount : 0;
}
BENCHMARK(BM_HeadlessAutoplayFreeRoam)
    ->ArgName("waves")
    ->Arg(10)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

constexpr int kGLWidth = 1280, kGLHeight = 720;

// The free-roam frame with ten waves, drawn at 1280 x 720 through OpenGL: simulation step,
// collection, drawing, and waiting for the pixels (Mesa's software renderer without a GPU).
// Reported, no target.
void BM_GamePlayFrameSoftwareGL(benchmark::State& state) {
    std::string error;
    app::OffscreenGL* context = app::OffscreenGL::Shared(error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto device = GLRenderDevice::Create(error, kGLWidth, kGLHeight);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        Screen::SetSize(kGLWidth, kGLHeight);
        bench::FreeRoamWorld world(static_cast<int>(state.range(0)));
        RenderFrame frame;
        for (auto _ : state) {
            world.engine().Frame(bench::FreeRoamWorld::kFrame);
            Graphics::BuildFrame(world.scene(), kGLWidth, kGLHeight, frame);
            device->Draw(frame);
            glFinish();
        }
        state.counters["meshes"] = static_cast<double>(frame.meshes.size());
        state.counters["ui_quads"] = static_cast<double>(frame.ui.size());
        state.counters["draw_calls"] = device->lastDrawCalls();
        state.SetLabel(device->description() + " via " + context->kind());
    }
    device.reset();
}
BENCHMARK(BM_GamePlayFrameSoftwareGL)
    ->ArgName("waves")
    ->Arg(10)
    ->Iterations(120)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
