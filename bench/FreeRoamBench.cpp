// Costs of free roam as it plays: the gameplay scene with its city, the hero on foot, the
// traffic and whole waves of enemies fighting the hero; headless runs of it against the clock;
// and its frame drawn through software OpenGL. (Its load is in SceneLoadBench.)
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
//
// On a shared machine a frame's CPU time still holds what other work did to this core's caches
// and memory bandwidth: one build's single runs put its worst frame at 3 to 5.5 times the median,
// and never on the same frame. A run plays the same every time from the same start (a fixed seed
// and frame time), so the minute is played kPlays times, each in a process forked from this one
// (every play starts from the same memory), and each frame keeps its least time: the game's own
// spikes stay, the machine's mostly go. The first play's figures alone are reported beside them.
// Nine plays, not five: with the host busy for a minute at a time, five left a frame or two
// slow in every play (3.9 and 2.1 times the median in two runs of one build, 1.6 in a quieter one).
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Play {
    std::vector<double> times;        // per frame, seconds
    std::vector<uint32_t> searches;   // path searches per frame
    int32_t enemies = 0;              // alive at the end
};

void PlayMinute(int waves, int frames, Play& play) {
    bench::FreeRoamWorld world(waves);
    const NavigationSystem* nav = world.scene().FindSystem<NavigationSystem>();
    play.times.assign(static_cast<size_t>(frames), 0.0);
    play.searches.assign(static_cast<size_t>(frames), 0);
    for (size_t k = 0; k < play.times.size(); ++k) {
        const uint64_t before = nav ? nav->pathSearches() : 0;
        const double t0 = ThreadSeconds();
        MeasuredFrame(world.engine());
        play.times[k] = ThreadSeconds() - t0;
        play.searches[k] = static_cast<uint32_t>(nav ? nav->pathSearches() - before : 0);
    }
    play.enemies = content::LiveEnemies(world.scene());
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The minute played in a child process, its figures back through a pipe. False on any failure.
bool PlayInChild(int waves, int frames, Play& play) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    std::fflush(nullptr);  // the child leaves by _exit: nothing of ours is written twice
    const pid_t pid = fork();
    if (pid < 0) {
        close(fd[0]);
        close(fd[1]);
        return false;
    }
    if (pid == 0) {
        close(fd[0]);
        Play mine;
        PlayMinute(waves, frames, mine);
        const bool ok = WriteAll(fd[1], mine.times.data(), mine.times.size() * sizeof(double)) &&
                        WriteAll(fd[1], mine.searches.data(), mine.searches.size() * sizeof(uint32_t)) &&
                        WriteAll(fd[1], &mine.enemies, sizeof(mine.enemies));
        _exit(ok ? 0 : 1);
    }
    close(fd[1]);
    play.times.assign(static_cast<size_t>(frames), 0.0);
    play.searches.assign(static_cast<size_t>(frames), 0);
    const bool got = ReadAll(fd[0], play.times.data(), play.times.size() * sizeof(double)) &&
                     ReadAll(fd[0], play.searches.data(), play.searches.size() * sizeof(uint32_t)) &&
                     ReadAll(fd[0], &play.enemies, sizeof(play.enemies));
    close(fd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Spread {
    double median = 0, p99 = 0, worst = 0;
    size_t worstAt = 0;
};

Spread SpreadOf(const std::vector<double>& times) {
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    Spread s;
    s.median = sorted[sorted.size() / 2];
    s.p99 = sorted[sorted.size() * 99 / 100];
    s.worst = sorted.back();
    s.worstAt = static_cast<size_t>(std::max_element(times.begin(), times.end()) - times.begin());
    return s;
}

void BM_FreeRoamFrameSpread(benchmark::State& state) {
    constexpr int kPlays = 9;
    const int waves = static_cast<int>(state.range(0));
    // Profiling (GS_PROFILE_FRAMES) plays once, here, so the profiler sees the measured frames.
    const int frames = ProfileFrames() ? ProfileFrames() : 3600;
    const int plays = ProfileFrames() ? 1 : kPlays;
    std::vector<Play> played(static_cast<size_t>(plays));
    for (auto _ : state) {
        for (Play& p : played) {
            if (plays == 1) {
                PlayMinute(waves, frames, p);
            } else if (!PlayInChild(waves, frames, p)) {
                state.SkipWithError("a play of the minute failed");
                return;
            }
        }
    }
    const Play& first = played.front();
    std::vector<double> least = first.times;
    bool alike = true;
    uint32_t mostSearches = 0;
    for (const Play& p : played) {
        alike = alike && p.searches == first.searches && p.enemies == first.enemies;
        for (size_t k = 0; k < least.size(); ++k) least[k] = std::min(least[k], p.times[k]);
    }
    for (uint32_t n : first.searches) mostSearches = std::max(mostSearches, n);
    const Spread all = SpreadOf(least), one = SpreadOf(first.times);
    state.counters["median_ms"] = all.median * 1e3;
    state.counters["p99_ms"] = all.p99 * 1e3;
    state.counters["worst_ms"] = all.worst * 1e3;
    state.counters["worst_frame"] = static_cast<double>(all.worstAt);
    state.counters["worst_over_median"] = all.median > 0 ? all.worst / all.median : 0.0;
    state.counters["one_play_worst_over_median"] = one.median > 0 ? one.worst / one.median : 0.0;
    state.counters["plays"] = plays;
    // 1 when every play made the same searches in every frame and ended with the same crowd.
    state.counters["plays_alike"] = alike ? 1 : 0;
    state.counters["most_path_searches"] = mostSearches;
    // GS_SPREAD_DUMP=FILE keeps the frame times in ms, one frame a line: the least, then each play's.
    if (const char* dump = std::getenv("GS_SPREAD_DUMP"))
        if (FILE* f = std::fopen(dump, "w")) {
            for (size_t k = 0; k < least.size(); ++k) {
                std::fprintf(f, "%.4f", least[k] * 1e3);
                for (const Play& p : played) std::fprintf(f, " %.4f", p.times[k] * 1e3);
                std::fprintf(f, "\n");
            }
            std::fclose(f);
        }
    state.counters["enemies"] = first.enemies;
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
