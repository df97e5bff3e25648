#include "app/Runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include <unistd.h>

#include "app/Autoplay.h"
#include "app/QuitSignals.h"
#include "app/ReplayRun.h"
#include "app/Screenshot.h"
#include "app/WindowRun.h"
#include "combat/HealthManager.h"
#include "content/Content.h"
#include "content/EnemyRoster.h"
#include "content/GamePlayScene.h"
#include "content/Levels.h"
#include "content/MenuScenes.h"
#include "content/DemoScene.h"
#include "content/PoseStudio.h"
#include "content/ViewerScene.h"
#include "enemies/SpwanerAi.h"
#include "engine/render/Graphics.h"
#include "engine/core/HugePages.h"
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
#include "game_flow/GameManager.h"
#include "game_flow/ProgressNotice.h"
#include "game_flow/SaveData.h"
#include "game_flow/SceneContract.h"
#include "game_flow/Scenes.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_GameController.h"
#include "services/PlatformServices.h"

namespace app {

namespace {

// One line of what a long run watches: resident memory, live objects, pending work and, with the
// bot, the kills of the whole run (every replay's).
void PrintStats(int replays, int kills) {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    engine::Json j;
    j["game_seconds"] = engine::Time::timeAsDouble();
    j["rss_kb"] = resident * (::sysconf(_SC_PAGESIZE) / 1024);
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    j["scene"] = scene ? scene->name() : "";
    j["objects"] = scene ? scene->ObjectCount() : 0;
    j["sequences"] = scene ? scene->RunningSequenceCount() : 0;
    j["invokes"] = scene ? scene->PendingInvokeCount() : 0;
    j["replays"] = replays;
    if (kills >= 0) j["kills"] = kills;
    std::cout << "stats: " << j.dump() << std::endl;
}

// "won", "lost" or "running", read from the level controller of the active scene.
std::string Outcome(engine::Scene* scene) {
    engine::SceneObject* holder = scene ? scene->FindWithTag(game::contract::kGameControllerTag) : nullptr;
    game::Tov_GameController* c = holder ? holder->GetComponent<game::Tov_GameController>() : nullptr;
    if (!c) return "running";
    const game::GameManager& gm = game::GameManager::Instance();
    if (gm.GameStatus == "Loose") return "lost";
    const game::Level_Data* L = c->PlayedLevel();
    if (game::StoredSettings::IsStory() && L && !L->Objectives.empty() && gm.Objectives == 0 && c->ObjectivesLeft == 0)
        return "won";
    return "running";
}

engine::Json Report(uint64_t frames) {
    engine::Json j;
    j["frames"] = frames;
    j["game_seconds"] = engine::Time::time();
    engine::Scene* s = engine::SceneManager::GetActiveScene();
    j["scene"] = s ? s->name() : "";
    j["outcome"] = Outcome(s);
    j["level"] = game::GameManager::Instance().CurrentLevel;
    const auto& save = game::SaveData::Instance;
    j["unlocked_level"] = save ? engine::Json(save->UnlockedLevels()) : engine::Json();
    j["coins"] = save ? engine::Json(save->Balance()) : engine::Json();
    // hero branch: the hero's current health (null outside the gameplay scene).
    const game::HealthManager* health = game::HealthManager::Instance.Get();
    j["health"] = health ? engine::Json(health->Health) : engine::Json();
    j["huge_page_heap"] = engine::HugePageHeap();
    return j;
}

// Enemies still standing in the active scene (the bot's report).
int AliveEnemies() {
    int alive = 0;
    if (engine::Scene* s = engine::SceneManager::GetActiveScene())
        for (engine::SceneObject* e : s->FindObjectsWithTag(game::contract::kEnemyTag))
            if (content::KindOf(*e) && game::SpwanerAi::IsAlive(*e)) ++alive;
    return alive;
}

// Why the report cannot be written where --report says; checked before the run, so a bad path
// does not cost the whole run.
std::string ReportTargetProblem(const std::string& target) {
    namespace fs = std::filesystem;
    if (target.empty() || target == "-") return "";
    std::error_code ec;
    const fs::path file(target);
    if (fs::is_directory(file, ec)) return "--report names a folder, not a file: " + target;
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) return "--report names a file in a folder that does not exist: " + target;
    const bool exists = fs::exists(file, ec);
    if (::access(exists ? file.c_str() : folder.c_str(), exists ? W_OK : W_OK | X_OK) != 0)
        return "--report cannot write " + target + ": " + std::strerror(errno);
    return "";
}

// Applies --mode and --level and picks the first scene; an error text, before anything is
// applied, when they do not fit the content.
std::string PrepareGameStart(const Options& o, int& firstScene) {
    firstScene = 0;
    const int levels = content::StoryLevelCount();
    if (o.level && (*o.level < 1 || *o.level > levels))
        return "--level must be from 1 to " + std::to_string(levels) + ", not " + std::to_string(*o.level);
    if (o.character && (*o.character < 0 || *o.character >= content::kRosterSize))
        return "--character must be from 0 to " + std::to_string(content::kRosterSize - 1) + " (the roster has " +
               std::to_string(content::kRosterSize) + " characters), not " + std::to_string(*o.character);
    if (std::string problem = ReportTargetProblem(o.report); !problem.empty()) return problem;
    if (!o.scene.empty()) {
        firstScene = engine::SceneManager::BuildIndexOf(o.scene);
        if (firstScene < 0) return "there is no scene named '" + o.scene + "'";
    } else if ((o.mode || o.level) && !o.autoplay) {
        firstScene = engine::SceneManager::BuildIndexOf(game::SceneName(game::Scenes::GamePlay));
    }
    // The bot makes its choices in the menus, as a person does.
    if (o.autoplay) return "";
    if (o.mode)
        game::StoredSettings::SetMode(*o.mode == 1 ? game::GameModes::Story : game::GameModes::FreeRoam);
    else if (o.level)
        game::StoredSettings::SetMode(game::GameModes::Story);
    if (o.level) game::GameManager::Instance().CurrentLevel = *o.level;
    return "";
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

// The pose studio's strip: its frames at the studio's times, then the program ends.
int RunStrip(const Options& options, engine::Engine& eng) {
    std::vector<float> times;
    const int character = options.character.value_or(0);
    engine::SceneManager::LoadNow(content::kPoseStudioSceneName, [&](engine::Scene& s) {
        times = content::BuildPoseStudio(s, options.strip, character);
    });
    const float frameTime = 1.0f / static_cast<float>(options.fps);
    auto advance = [&](double until) {
        while (engine::Time::timeAsDouble() + 1e-6 < until) eng.Frame(frameTime);
    };
    std::string error;
    if (!RenderStrip(options.screenshot, times, kStripFrameWidth, kStripFrameHeight, advance, error)) {
        engine::Log::Error("Cannot write the strip: " + error);
        return 1;
    }
    engine::Log::Info("Strip written to " + options.screenshot);
    return 0;
}

}  // namespace

int Run(const Options& cli) {
    // From the first moment: a SIGTERM while the first scene loads is a quit too.
    QuitSignals quitSignals;
    // A replay plays with the options it was recorded with; the command line says how to show it.
    // (Declared first, so its private folders outlive everything that may write to them.)
    std::unique_ptr<ReplaySession> replay;
    Options options = cli;
    if (!cli.replay.empty()) {
        replay = std::make_unique<ReplaySession>();
        std::string error;
        if (!replay->Open(cli.replay, error)) {
            std::fprintf(stderr, "gearshift: %s\n", error.c_str());
            return 2;
        }
        options = replay->RunOptions(cli);
    }
    if (!options.dataDir.empty()) engine::Paths::SetDataFolder(options.dataDir);
    const bool window = !options.autoplay && WantsWindow(options);

    // A window run always keeps what it played, so the player can save it as a replay.
    std::unique_ptr<RunRecording> recording;
    engine::DesktopNotifications::Clock clock;
    if (replay) {
        std::string error;
        if (!replay->UseFolders(error)) {
            std::fprintf(stderr, "gearshift: %s\n", error.c_str());
            return 1;
        }
        ResetProcessState();
        clock = replay->Clock();
    } else if (!options.record.empty() || window) {
        recording = std::make_unique<RunRecording>(options, window);
        std::string error;
        if (!options.record.empty() && !recording->OpenFile(options.record, error)) {
            std::fprintf(stderr, "gearshift: --record: %s\n", error.c_str());
            return 2;
        }
        if (window) recording->KeepInMemory();
        ResetProcessState();
        clock = recording->Clock();
    }
    engine::Random::Seed(options.seed);

    engine::Engine eng;
    // Headless runs read a scripted source; nobody drives it until the autoplay does.
    engine::ScriptedInput scripted;
    engine::Input::SetSource(&scripted);
    engine::Input::Install(eng);
    engine::Graphics::Install(eng);
    content::RegisterScenes();
    int firstScene = 0;
    if (std::string error = PrepareGameStart(options, firstScene); !error.empty()) {
        std::fprintf(stderr, "gearshift: %s\n", error.c_str());
        return 2;
    }
    if (!options.strip.empty()) return RunStrip(options, eng);
    game::PlatformServices::Install(eng, options.simulateAds, clock);
    if (!options.viewer && !options.demo) game::ProgressNotice::Install(eng);
    if (options.viewer)
        engine::SceneManager::LoadNow(game::contract::kViewerScene, content::BuildViewerScene);
    else if (options.demo)
        engine::SceneManager::LoadNow(content::kDemoSceneName, content::BuildDemoScene);
    else if (engine::SceneManager::sceneCountInBuildSettings() > 0)
        engine::SceneManager::LoadNow(firstScene);
    else
        engine::SceneManager::LoadNow("Empty", nullptr);

    uint64_t frames = 0;
    std::optional<Autoplay> bot;
    AutoplayChoice choice;
    choice.mode = options.mode.value_or(1);
    choice.level = options.level.value_or(1);
    choice.character = options.character.value_or(0);
    // For a choice the progress has not opened: start it as --mode and --level do without the bot.
    auto start = [](int mode, int level) {
        game::StoredSettings::SetMode(mode == 1 ? game::GameModes::Story : game::GameModes::FreeRoam);
        game::GameManager::Instance().CurrentLevel = level;
        engine::SceneManager::LoadScene(game::SceneName(game::Scenes::GamePlay));
    };
    // In a replay the recorded actions start it, where the run did.
    std::function<void()> startDirectly = [] {};
    if (!replay)
        startDirectly = [&recording, start, choice] {
            if (recording) recording->StartDirectly(choice.mode, choice.level);
            start(choice.mode, choice.level);
        };
    engine::ReplayPlayer* player = replay ? &replay->Player(start) : nullptr;
    // A replayed bot only watches: its inputs come from the file, its lines and report from the game.
    engine::ScriptedInput watching;
    engine::ScriptedInput& botInput = player ? watching : scripted;
    if (player) engine::Input::SetSource(player);
    if (options.autoplay) bot.emplace(botInput, choice, std::cout, startDirectly);
    if (recording) recording->Attach();

    int replays = 0;
    int earlierKills = 0;  // of the matches before the last replay
    auto keepsPlaying = [&] { return options.soak && choice.mode == 0; };
    // What comes before every frame, in the order the run had it: a soak's new round, the bot's
    // step, the replay's events.
    auto beforeFrame = [&](float dt) {
        if (bot && bot->finished() && keepsPlaying()) {
            // Soak: a lost free roam is played again from a fresh gameplay scene, as Retry does.
            ++replays;
            earlierKills += bot->kills();
            std::cout << "soak: replay " << replays << " after a loss" << std::endl;
            bot.emplace(botInput, choice, std::cout, startDirectly);
            startDirectly();
        }
        if (bot) bot->Step(dt);
        if (player) player->ApplyEvents(eng);
    };

    int status = 0;
    bool ranWindow = false;
    if (!bot || player) {
        std::optional<int> windowStatus;
        if (player && WantsWindow(options))
            windowStatus = RunWindowReplay(options, eng, frames, *player, beforeFrame, replay->header().showFrom);
        else if (!player && window)
            windowStatus = RunWindow(options, eng, frames, recording.get(), [&frames] { return Report(frames); });
        if (windowStatus) {
            ranWindow = true;
            status = *windowStatus;
        }
    }

    const float frameTime = 1.0f / static_cast<float>(options.fps);
    // The screenshot is of the first frame at or after --at seconds (frame 1 at the earliest).
    const bool wantShot = !options.screenshot.empty() && !player;
    const uint64_t shotFrame =
        std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(options.screenshotAt * options.fps - 1e-6)));
    // Without a limit a headless run would never end; the window build ends on close. A
    // screenshot run without --seconds ends with its frame.
    // The bot plays a story level to its result panel (within an hour of game time) and free roam
    // for ten minutes unless told otherwise.
    const double botSeconds = bot && options.mode.value_or(1) == 0 ? 600.0 : 3600.0;
    const double seconds = options.seconds.value_or(wantShot ? 0.0 : (bot ? botSeconds : 10.0));
    const uint64_t frameLimit =
        std::max(static_cast<uint64_t>(std::llround(seconds * options.fps)), wantShot ? shotFrame : 0);
    double nextStats = options.statsEvery;
    while (!ranWindow && !eng.quitRequested() && !QuitSignals::Received()) {
        float dt = frameTime;
        if (player) {
            if (!player->NextFrame(dt)) break;
        } else {
            if (frames >= frameLimit || (bot && bot->finished() && !keepsPlaying())) break;
            if (options.frameClock) dt = options.frameClock(frames);
        }
        beforeFrame(dt);
        eng.Frame(dt);
        ++frames;
        if (options.statsEvery > 0 && engine::Time::timeAsDouble() >= nextStats) {
            nextStats += options.statsEvery;
            PrintStats(replays, bot ? earlierKills + bot->kills() : -1);
        }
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

    // The end as the recording and its replay compare it: after the last frame, before teardown.
    const uint64_t endState = recording || replay ? GameStateHash() : 0;
    engine::Input::SetSource(nullptr);
    game::PlatformServices::Shutdown();
    engine::Settings::Save();
    engine::Json report = Report(frames);
    if (bot) {
        bot->AddToReport(report);
        report["enemies"] = AliveEnemies();
        if (status == 0) status = bot->outcome() == "lost" ? 1 : (bot->finished() ? bot->exitStatus() : 0);
        // A story level that reached no result within the default limit failed to play.
        if (options.mode.value_or(1) == 1 && !bot->finished() && !options.seconds && status == 0) status = 1;
        if (keepsPlaying()) {
            report["replays"] = replays;
            status = 0;  // a soak ends by time, losses included
        }
    }
    if (int sig = QuitSignals::Received()) {
        // Asked to quit from outside: the frame was finished and everything saved, as on a close.
        engine::Log::Info("Quit on signal " + std::to_string(sig) + " after the frame; settings saved.");
        status = 0;
    }
    if (recording && !recording->Finish(report, status, endState) && !options.record.empty() && status == 0)
        status = 1;
    if (replay) status = replay->Finish(report, status, endState, std::cout);
    if (!options.report.empty() && !WriteReport(options.report, report)) return 1;
    return status;
}

}  // namespace app
