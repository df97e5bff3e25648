/*
 * Steps a free-roam world of 100 or 10 waves by one fixed frame per iteration.
 */
#include <benchmark/benchmark.h>
#include "bench/BenchWorld.h"
namespace {
void BM_ZzProfile(benchmark::State& state) {
    bench::FreeRoamWorld world(static_cast<int>(state.range(0)));
    for (auto _ : state) world.engine().Frame(bench::FreeRoamWorld::kFrame);
}
BENCHMARK(BM_ZzProfile)->Arg(100)->Arg(10)->Iterations(60);
}
