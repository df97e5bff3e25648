// Loading the gameplay scene: building the city, the levels, the hero and everything else, and
// its first frame, in which the navigation mesh is built from the city's static colliders. The
// target is well under 150 ms for a story level and for free roam.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/Content.h"
#include "content/GamePlayScene.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "game_flow/GameManager.h"
#include "game_flow/Scenes.h"
#include "game_flow/StoredSettings.h"

using namespace engine;

namespace {

void BM_GamePlaySceneLoad(benchmark::State& state) {
    const bool story = state.range(0) != 0;
    Log::SetPrinting(false);
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "gearshift-bench-load";
    std::filesystem::create_directories(data);
    Paths::SetDataFolder(data.string());
    Engine eng;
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
    SceneManager::SetBuildList({});
}
BENCHMARK(BM_GamePlaySceneLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
