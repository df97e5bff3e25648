#include "app/Runner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "services/PlatformServices.h"

namespace app {

namespace {

engine::Json Report(uint64_t frames) {
    engine::Json j;
    j["frames"] = frames;
    j["game_seconds"] = engine::Time::time();
    engine::Scene* s = engine::SceneManager::GetActiveScene();
    j["scene"] = s ? s->name() : "";
    return j;
}

bool WriteReport(const std::string& target, const engine::Json& j) {
    std::string text = engine::JsonText::Pretty(j) + "\n";
    if (target == "-") {
        std::cout << text << std::flush;
        return true;
    }
    std::ofstream f(target, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) {
        engine::Log::Error("Could not write the report to " + target);
        return false;
    }
    return true;
}

}  // namespace

int Run(const Options& options) {
    if (!options.dataDir.empty()) engine::Paths::SetDataFolder(options.dataDir);
    engine::Random::Seed(options.seed);

    engine::Engine eng;
    // Headless runs read a scripted source; nobody drives it until the autoplay does.
    engine::ScriptedInput scripted;
    engine::Input::SetSource(&scripted);
    engine::Input::Install(eng);
    game::PlatformServices::Install(eng, options.simulateAds);
    content::RegisterScenes();
    if (engine::SceneManager::sceneCountInBuildSettings() > 0)
        engine::SceneManager::LoadNow(0);
    else
        engine::SceneManager::LoadNow("Empty", nullptr);

    const float frameTime = 1.0f / static_cast<float>(options.fps);
    uint64_t frames = 0;
    // Without a limit a headless run would never end; the window build ends on close.
    const double seconds = options.seconds.value_or(10.0);
    const uint64_t frameLimit = static_cast<uint64_t>(std::llround(seconds * options.fps));
    while (frames < frameLimit && !eng.quitRequested()) {
        eng.Frame(frameTime);
        ++frames;
    }

    engine::Input::SetSource(nullptr);
    game::PlatformServices::Shutdown();
    engine::Settings::Save();
    if (!options.report.empty() && !WriteReport(options.report, Report(frames))) return 1;
    return 0;
}

}  // namespace app
