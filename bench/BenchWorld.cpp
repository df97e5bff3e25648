/*
 * Sets up and takes down the process-wide state a benchmark world runs on. HeadlessGame points the
 * paths, settings, random seed, devices and input at private or null versions, and its destructor
 * undoes most of that, so worlds are meant to live one after another, not side by side.
 * FreeRoamWorld builds on it, loading the scene and running it in before anything is measured.
 */
#include "bench/BenchWorld.h"

#include <cstdlib>
#include <filesystem>

#include "content/Content.h"
#include "content/FreeRoamCrowd.h"
#include "enemies/EnemyLinks.h"
#include "enemies/FieldOfView.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/Scenes.h"
#include "game_flow/StoredSettings.h"
#include "services/PlatformServices.h"

namespace bench {

using namespace engine;

TempDir::TempDir(const char* prefix, const std::string& base) {
    const std::filesystem::path folder = base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    std::string tmpl = (folder / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp creates the folder and overwrites the six X characters in place, so it needs the
    // string's own writable buffer.
    char* made = ::mkdtemp(tmpl.data());
    path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

HeadlessGame::HeadlessGame(const std::string& dataBase) : data_("gearshift-bench-data", dataBase) {
    Log::SetPrinting(false);
    Paths::SetDataFolder(data_.path());
    Paths::SetConfigFolder(config_.path());
    Paths::SetCacheFolder(cache_.path());
    Settings::Reload();
    Random::Seed(1);
    AudioDevice::SetCurrent(std::make_unique<NullAudioDevice>(/*record=*/false));
    RenderDevice::SetCurrent(nullptr);
    Time::SetTimeScale(1.0f);
    engine_ = std::make_unique<Engine>();
    Input::Reset();
    Input::SetSource(&input_);
    Input::Install(*engine_);
    Graphics::Install(*engine_);
    game::PlatformServices::Install(*engine_, false);
}

HeadlessGame::~HeadlessGame() {
    // The engine goes first, while the input source and services it was set up with are still in
    // place.
    engine_.reset();
    game::PlatformServices::Shutdown();
    game::EnemyLinks::Reset();
    // The global source points at a member of this object, so it must be cleared before the
    // members are destroyed.
    Input::SetSource(nullptr);
    Input::Reset();
    AudioDevice::SetCurrent(nullptr);
    SceneManager::SetBuildList({});
    Settings::Reload();
    // The temporary folders are deleted after this body, when the members go, so the paths let go
    // of them first.
    Paths::SetDataFolder("");
    Paths::SetConfigFolder("");
    Paths::SetCacheFolder("");
    game::GameManager::Instance() = game::GameManager();
}

Scene& LoadFreeRoamGamePlay() {
    content::RegisterScenes();
    game::StoredSettings::SetMode(game::GameModes::FreeRoam);
    Scene& s = SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
    s.GetSystem<NavigationSystem>().Build();  // as on first use, before the frames are measured
    return s;
}

FreeRoamWorld::FreeRoamWorld(int waves) {
    scene_ = &LoadFreeRoamGamePlay();
    placed_ = content::FillWithWaves(engine(), *scene_, waves);
    input().SetAxis("Joystick Move Y", 1.0f);
    input().SetAxis("Joystick Move X", 0.3f);
    input().Hold("Sprint");
    // 180 frames of 1/60 s make three seconds of game time, spent before the constructor returns.
    engine().Run(kSettleFrames, kFrame);
}

// Searches the scene again on every call, so the count follows the current targets.
int FreeRoamWorld::EnemiesEngaged() const {
    int n = 0;
    for (game::FieldOfView* v : scene_->FindObjectsOfType<game::FieldOfView>())
        if (v->Target) ++n;
    return n;
}

}  // namespace bench
