// Loading the gameplay scene: building the city, the levels, the hero and everything else, and
// its first frame, in which the navigation mesh is built from the city's static colliders, or
// read back from the cache folder where an earlier run baked it. Targets: at most 150 ms on a
// first run (empty cache: the mesh is built and baked), at most 40 ms after it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchWorld.h"
#include "content/Content.h"
#include "content/GamePlayScene.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/Scenes.h"
#include "game_flow/StoredSettings.h"

using namespace engine;

namespace {

void EmptyFolder(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry, ec);
}

// Args: story level 1 or free roam; an empty cache at each load (a first run) or a warm one.
void BM_GamePlaySceneLoad(benchmark::State& state) {
    const bool story = state.range(0) != 0;
    const bool warm = state.range(1) != 0;
    bench::HeadlessGame game;  // private data, settings and cache folders, null devices
    Engine& eng = game.engine();
    content::RegisterScenes();
    game::StoredSettings::SetMode(story ? game::GameModes::Story : game::GameModes::FreeRoam);
    game::GameManager::Instance().CurrentLevel = 1;
    auto load = [&] {
        SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
        eng.Frame(1.0f / 60.0f);
    };
    if (warm) load();  // the earlier run that baked the mesh
    double navMs = 0;
    bool fromCache = false;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            EmptyFolder(game.cacheDir());
            state.ResumeTiming();
        }
        load();
        if (NavigationSystem* nav = NavMesh::System()) {
            navMs = nav->lastBuildMilliseconds();
            fromCache = nav->lastBuildFromCache();
        }
    }
    state.counters["navmesh_ms"] = navMs;
    state.counters["from_cache"] = fromCache ? 1 : 0;
}
BENCHMARK(BM_GamePlaySceneLoad)
    ->ArgNames({"story", "warm"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
