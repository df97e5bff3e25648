#include "app/Runner.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Screenshot.h"
#include "app/WindowRun.h"
#include "content/Content.h"
#include "content/DemoScene.h"
#include "engine/render/Graphics.h"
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
    engine::Graphics::Install(eng);
    content::RegisterScenes();
    if (options.demo)
        engine::SceneManager::LoadNow(content::kDemoSceneName, content::BuildDemoScene);
    else if (engine::SceneManager::sceneCountInBuildSettings() > 0)
        engine::SceneManager::LoadNow(0);
    else
        engine::SceneManager::LoadNow("Empty", nullptr);

    uint64_t frames = 0;
    if (WantsWindow(options)) {
        if (std::optional<int> status = RunWindow(options, eng, frames)) {
            engine::Input::SetSource(nullptr);
            engine::Settings::Save();
            if (!options.report.empty() && !WriteReport(options.report, Report(frames))) return 1;
            return *status;
        }
    }

    const float frameTime = 1.0f / static_cast<float>(options.fps);
    // The screenshot is of the first frame at or after --at seconds (frame 1 at the earliest).
    const bool wantShot = !options.screenshot.empty();
    const uint64_t shotFrame =
        std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(options.screenshotAt * options.fps - 1e-6)));
    // Without a limit a headless run would never end; the window build ends on close. A
    // screenshot run without --seconds ends with its frame.
    const double seconds = options.seconds.value_or(wantShot ? 0.0 : 10.0);
    const uint64_t frameLimit =
        std::max(static_cast<uint64_t>(std::llround(seconds * options.fps)), wantShot ? shotFrame : 0);
    int status = 0;
    while (frames < frameLimit && !eng.quitRequested()) {
        eng.Frame(frameTime);
        ++frames;
        if (wantShot && frames == shotFrame) {
            std::string error;
            if (RenderScreenshot(options.screenshot, error)) {
                engine::Log::Info("Screenshot written to " + options.screenshot);
            } else {
                engine::Log::Error("Cannot write the screenshot: " + error);
                status = 1;
            }
        }
    }

    engine::Input::SetSource(nullptr);
    engine::Settings::Save();
    if (!options.report.empty() && !WriteReport(options.report, Report(frames))) return 1;
    return status;
}

}  // namespace app
