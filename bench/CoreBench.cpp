// Costs of the frame loop, messages by name, delayed calls and timed sequences.
#include <benchmark/benchmark.h>

#include "engine/core/HugePages.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// Receiver for the calls made by name. Its methods only add to ticks, so a benchmark times
// reaching the method rather than the work inside it.
class Ticker : public Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
    void Ping() { ++ticks; }
    void Hit(float v) { ticks += static_cast<int>(v); }
    GS_METHODS();
};
GS_DEFINE_METHODS(Ticker, Component, GS_M(Ticker, Ping), GS_MF(Ticker, Hit))

class Plain : public Component {};

// A frame with N behaviours that each have a trivial Update; reported per behaviour.
void BM_EmptyFramePerBehaviour(benchmark::State& state) {
    Engine eng;
    const int n = static_cast<int>(state.range(0));
    SceneManager::LoadNow("Bench", [n](Scene& s) {
        for (int i = 0; i < n; ++i) s.CreateObject("o")->AddComponent<Ticker>();
    });
    // One frame before the timed loop keeps the new objects' first frame out of the figures.
    eng.Frame(1.0f / 60.0f);
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
    // The rate divides the count by the elapsed time, and the inversion turns that into seconds
    // per behaviour. For example, 10 iterations of 1000 behaviours in 1 ms give 10,000,000 per
    // second, inverted to 1e-7 s, which is 100 ns.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyFramePerBehaviour)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// "Hit" sent to an object with ten components, one of which receives it.
void BM_MessageByName(benchmark::State& state) {
    Engine eng;
    SceneObject* target = nullptr;
    SceneManager::LoadNow("Bench", [&](Scene& s) {
        target = s.CreateObject("target");
        for (int i = 0; i < 9; ++i) target->AddComponent<Plain>();
        // The receiver is added after the nine others, so a walk in the order of adding passes all
        // of them first.
        target->AddComponent<Ticker>();
    });
    // Built once outside the loop, so making the Name from text is not part of the measured send.
    const Name hit("Hit");
    for (auto _ : state) Component::SendMessage(*target, hit, 1.0f);
}
BENCHMARK(BM_MessageByName);

// Scheduling a delayed call by name and firing it in the next frame's scheduler pass.
void BM_DelayedCallScheduleAndFire(benchmark::State& state) {
    Engine eng;
    Ticker* t = nullptr;
    Scene* scene = &SceneManager::LoadNow("Bench", [&](Scene& s) { t = &s.CreateObject("t")->AddComponent<Ticker>(); });
    const Name ping("Ping");
    const int batch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) t->Invoke(ping, 0.0f);
        // Calls the scheduler pass directly, so the rest of a frame stays out of the time per
        // call. The batch also spreads the cost of one pass over 1000 calls.
        scene->RunScheduled();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * batch,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCallScheduleAndFire)->Unit(benchmark::kMicrosecond);

// Resuming sequences that wait one frame each.
void BM_SequenceResume(benchmark::State& state) {
    Engine eng;
    const int n = 1000;
    Scene* scene = &SceneManager::LoadNow("Bench", [&](Scene& s) {
        for (int i = 0; i < n; ++i) s.CreateObject("o")->AddComponent<Plain>();
    });
    // Keep this lambda free of captures. A coroutine reaches captures through the lambda object,
    // and that object is destroyed before eng, which was declared earlier and outlives it.
    auto loop = []() -> Sequence {
        for (;;) co_await NextFrame();
    };
    for (auto& o : scene->objects()) o->GetComponent<Plain>()->StartSequence(loop());
    for (auto _ : state) eng.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequenceResume)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Comes before Initialize, which removes the flags it recognises from argv, so this call still
    // sees the full command line.
    engine::StartWithHugePageHeap(argv);  // as the game runs
    Log::SetPrinting(false);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("huge_page_heap", engine::HugePageHeap() ? "yes" : "no");
    // A flag that Initialize did not take, such as a misspelt filter, ends the run with 1 instead
    // of measuring the wrong set.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
