// The program's game-start options: --mode, --level and --scene, and the report's game fields.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

TEST(GameOptions, ParseModeLevelAndScene) {
    app::ParseResult r = app::ParseCommandLine({"--mode", "story", "--level", "3", "--scene", "MainMenu"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.mode, 1);
    EXPECT_EQ(r.options.level, 3);
    EXPECT_EQ(r.options.scene, "MainMenu");
    EXPECT_EQ(app::ParseCommandLine({"--mode", "free"}).options.mode, 0);

    // The first entry spells out its type because the compiler deduces the list's element type
    // from it; the bare braces after it give nothing to deduce from.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--mode", "fast"}, {"--mode"}, {"--level", "two"},
                                         {"--level", "1.5"}, {"--level"}, {"--scene", ""}, {"--scene"}})
        EXPECT_NE(app::ParseCommandLine(bad).error, "") << bad[0];
    EXPECT_NE(app::Usage().find("--mode story|free"), std::string::npos);
}

using RunTest = app_test::ProgramRun;

TEST_F(RunTest, StoryLevelStartsInTheGamePlaySceneAndReportsRunning) {
    ASSERT_EQ(Run({"--mode", "story", "--level", "2", "--seconds", "2"}), 0);
    Json j = Report();
    EXPECT_EQ(j.value("scene", ""), "GamePlay");
    EXPECT_EQ(j.value("outcome", ""), "running");
    EXPECT_EQ(j.value("level", 0), 2);
    // Starting level 2 directly does not open it: the progress still stands at level 1.
    EXPECT_EQ(j.value("unlocked_level", 0), 1);
    EXPECT_EQ(j.value("coins", -1), 0);
    // Reading the settings again makes the next check see what the run stored, not a value left in
    // memory. The fallback -1 is neither mode, story being 1 and free 0.
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("Mode", -1), 1) << "--mode is stored";
}

TEST_F(RunTest, FreeModeStoresModeZeroAndWithoutOptionsTheSplashOpens) {
    ASSERT_EQ(Run({"--mode", "free", "--seconds", "1"}), 0);
    EXPECT_EQ(Report().value("scene", ""), "GamePlay");
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("Mode", -1), 0);

    game::GameManager::Instance() = game::GameManager();
    // Mode 0 from the first run is still in the settings, yet without a game-start option the
    // program opens the splash screen.
    ASSERT_EQ(Run({"--seconds", "1"}), 0);
    EXPECT_EQ(Report().value("scene", ""), "SplashScreen");
    ASSERT_EQ(Run({"--scene", "LevelSelection", "--seconds", "1"}), 0);
    EXPECT_EQ(Report().value("scene", ""), "LevelSelection");
}

TEST_F(RunTest, AnUntouchedTimedLevelWaitsForThePlayer) {
    // Level 2's countdown (3:30) holds while its briefing waits for the player, who never comes:
    // after four minutes the level still runs and the hero is whole.
    ASSERT_EQ(Run({"--level", "2", "--seconds", "240", "--fps", "20"}), 0);
    EXPECT_EQ(Report().value("outcome", ""), "running");
    EXPECT_EQ(Report().value("health", 0.0), 300.0);
}

TEST_F(RunTest, UnknownSceneOrLevelOutsideTheTableExitsWithTwo) {
    // These options parse without error, which the fixture's Run checks; the refusal with status 2
    // comes from app::Run.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--scene", "Nowhere"}, {"--level", "0"},
                                         {"--level", "7"}, {"--mode", "story", "--level", "-3"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(bad), 2) << bad[1];
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix check.
        EXPECT_EQ(err.rfind("gearshift: ", 0), 0u) << err;
        EXPECT_FALSE(Files::Exists(ReportPath()));
    }
}

}  // namespace
