// Loading the gameplay scene: building the city, the levels, the hero and everything else, and
// its first frame, in which the navigation mesh is built from the city's static colliders. The
// target is well under 150 ms for a story level and for free roam.
#include <benchmark/benchmark.h>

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

void BM_GamePlaySceneLoad(benchmark::State& state) {
    const bool story = state.range(0) != 0;
    bench::HeadlessGame game;  // private data and settings folders, null devices
    Engine& eng = game.engine();
    content::RegisterScenes();
    game::StoredSettings::SetMode(story ? game::GameModes::Story : game::GameModes::FreeRoam);
    game::GameManager::Instance().CurrentLevel = 1;
    double navMs = 0;
    for (auto _ : state) {
        SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
        eng.Frame(1.0f / 60.0f);
        if (NavigationSystem* nav = NavMesh::System()) navMs = nav->lastBuildMilliseconds();
    }
    state.counters["navmesh_ms"] = navMs;
}
BENCHMARK(BM_GamePlaySceneLoad)->ArgName("story")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
