// The autoplay bot: its options, and story level 1 played headless from the splash screen to the
// result panel through clicks and named inputs only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/Tov_SaveLoad.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

TEST(AutoplayOptions, ParseAndRejectWhatDoesNotFit) {
    app::ParseResult r = app::ParseCommandLine({"--autoplay", "--level", "2", "--character", "1", "--seed", "4"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.character, 1);
    EXPECT_EQ(r.options.seed, 4u);

    // One list that wrongly parses does not hide the others, since the loop below uses EXPECT and
    // goes on to the end.
    const std::vector<std::vector<std::string>> bad = {
        {"--character", "1"},                   // only the bot and the strips pick characters
        {"--autoplay", "--character", "-1"},
        {"--autoplay", "--character", "x"},
        {"--autoplay", "--viewer"},
        {"--autoplay", "--demo"},
        {"--autoplay", "--window"},
    };
    for (const auto& args : bad) EXPECT_NE(app::ParseCommandLine(args).error, "") << args.back();
    EXPECT_NE(app::Usage().find("--autoplay"), std::string::npos);
    EXPECT_NE(app::Usage().find("--character N"), std::string::npos);
}

// Folders last as long as one test, so progress carries over between two runs in the same test but
// not from one test to the next.
class AutoplayRun : public app_test::ProgramRun {
protected:
    // The program with the bot.
    int Run(std::vector<std::string> args) {
        // The base puts its own options first, so the program sees --headless, --data-dir,
        // --report, then --autoplay and the test's options.
        args.insert(args.begin(), "--autoplay");
        // The qualified name matters: a bare Run would call this method again without end.
        return ProgramRun::Run(args);
    }
    // The newline is part of the match, so "kill 1" is not satisfied by "kill 10". Only the last
    // run is searched, as each run replaces the text.
    bool Printed(const std::string& line) const { return printed.find("autoplay: " + line + "\n") != std::string::npos; }
};

TEST_F(AutoplayRun, StoryLevelOneIsWonFromTheSplashScreen) {
    ASSERT_EQ(Run({"--level", "1", "--seed", "1"}), 0) << printed;
    // Through the menus as a person goes.
    for (const char* line : {"scene SplashScreen", "scene MainMenu", "scene PlayerSelection", "character 0 selected",
                             "story mode chosen", "scene LevelSelection", "level 1 chosen", "scene GamePlay"})
        EXPECT_TRUE(Printed(line)) << line << "\n" << printed;
    // One line per event, in the order they happen.
    for (const char* line : {"objective 1 done: Finish the tutorial", "kill 1", "kill 3", "coins +100 (100)",
                             "level 2 unlocked", "win"})
        EXPECT_TRUE(Printed(line)) << line << "\n" << printed;
    // A missing text gives npos, the largest value, so an absent "kill 3" fails here. An absent
    // coins line would pass this check and is caught by the loop above.
    EXPECT_LT(printed.find("kill 3"), printed.find("coins +100"));
    EXPECT_LT(printed.find("coins +100"), printed.find("win"));

    // Each fallback below is a value its check refuses, such as -1 kills or 1e9 seconds, so a
    // missing field or an unreadable report fails the test.
    Json j = Report();
    EXPECT_EQ(j.value("mode", ""), "story");
    EXPECT_EQ(j.value("level", 0), 1);
    EXPECT_EQ(j.value("outcome", ""), "won");
    EXPECT_EQ(j.value("kills", -1), 3);
    EXPECT_EQ(j.value("waves", -1), 0);
    EXPECT_EQ(j.value("coins", -1), 100) << "the kill target pays level x 100";
    EXPECT_EQ(j.value("unlocked_level", 0), 2);
    EXPECT_GT(j.value("health", 0.0), 0.0);
    EXPECT_EQ(j.value("enemies", -1), 0);
    EXPECT_LT(j.value("game_seconds", 1e9), 300.0);
}

TEST_F(AutoplayRun, TheNextLevelIsChosenInTheMenusOnceOpenedAndWonToo) {
    ASSERT_EQ(Run({"--level", "1"}), 0) << printed;
    // Both runs share one process, so the play state in memory is dropped by hand. The data folder
    // stays, and the second run has to find the first win there.
    game::GameManager::Instance() = game::GameManager();
    game::SaveData::Instance.reset();
    // Opened by the first win: picked in the level selection like any open level.
    ASSERT_EQ(Run({"--level", "2"}), 0) << printed;
    EXPECT_TRUE(Printed("level 2 chosen")) << printed;
    EXPECT_FALSE(Printed("level 2 is not open yet: starting it directly"));
    EXPECT_TRUE(Printed("win")) << printed;
    EXPECT_EQ(Report().value("unlocked_level", 0), 3);
    // Fresh progress would end at 200, so 300 also shows that the first run's coins were saved and
    // loaded.
    EXPECT_EQ(Report().value("coins", -1), 300) << "100 for level 1, 200 for level 2";
}

TEST_F(AutoplayRun, TheBotBuysTheCharacterItWantsOrTakesTheFirst) {
    // Enough coins for the second character: bought in the store of the selection, then played.
    game::SaveData saved(1, 600, std::nullopt);
    // The hash is taken before its field is filled, and the next ToText call writes it along with
    // the progress. Changing the level or coins after this line would leave the hash stale.
    saved.hashOfSaveData = game::Tov_SaveLoad::HashGenerator(saved.ToText());
    ASSERT_TRUE(Files::WriteAtomic(Paths::Join(data.path(), "SavedGame.json"), saved.ToText()));
    ASSERT_EQ(Run({"--level", "1", "--character", "1", "--seconds", "15"}), 0) << printed;
    EXPECT_TRUE(Printed("character 1 selected")) << printed;
    EXPECT_EQ(game::GameManager::Instance().CurrentPlayer, 1);
    // From 600 coins to 100 is a net drop of 500: the character was paid for, not just selected.
    EXPECT_EQ(Report().value("coins", -1), 100);

    // Opened by level count only: nothing to buy, so the first character plays.
    game::GameManager::Instance() = game::GameManager();
    game::SaveData::Instance.reset();
    ASSERT_EQ(Run({"--level", "1", "--character", "3", "--seconds", "15"}), 0) << printed;
    // The fallback is character 0, not character 1 that the run before played on this same data
    // folder.
    EXPECT_TRUE(Printed("character 3 is locked: taking character 0")) << printed;
    EXPECT_TRUE(Printed("character 0 selected")) << printed;
    EXPECT_EQ(game::GameManager::Instance().CurrentPlayer, 0);
}

TEST_F(AutoplayRun, TheCarLevelIsDrivenToItsFarFinishPoint) {
    ASSERT_EQ(Run({"--level", "3", "--seed", "1"}), 0) << printed;
    EXPECT_TRUE(Printed("transform to car")) << printed;
    EXPECT_TRUE(Printed("win")) << printed;
    EXPECT_EQ(Report().value("outcome", ""), "won");
    EXPECT_EQ(Report().value("coins", -1), 300);
}

TEST_F(AutoplayRun, FreeRoamIsHuntedWithKillsPaidInCoins) {
    ASSERT_EQ(Run({"--mode", "free", "--seed", "1", "--seconds", "60"}), 0) << printed;
    EXPECT_TRUE(Printed("free roam is still locked: starting it directly")) << printed;
    EXPECT_TRUE(Printed("kill 3")) << printed;
    Json j = Report();
    EXPECT_EQ(j.value("mode", ""), "free");
    EXPECT_EQ(j.value("outcome", ""), "running");
    EXPECT_GE(j.value("kills", 0), 3);
    // With 3 kills this asks for at least 150 coins; a report without coins reads as -1 and fails.
    EXPECT_GE(j.value("coins", -1), 50 * j.value("kills", 0)) << "every free-roam kill pays";
    EXPECT_GT(j.value("enemies", 0), 0);
}

TEST_F(AutoplayRun, ALevelNotYetOpenIsStartedDirectlyAndSecondsEndTheRun) {
    // Level 3 is closed in a new progress: the bot says so and plays it anyway, until --seconds.
    ASSERT_EQ(Run({"--level", "3", "--seconds", "12"}), 0) << printed;
    EXPECT_TRUE(Printed("level 3 is not open yet: starting it directly")) << printed;
    Json j = Report();
    EXPECT_EQ(j.value("scene", ""), "GamePlay");
    EXPECT_EQ(j.value("level", 0), 3);
    EXPECT_EQ(j.value("outcome", ""), "running");
    // The tolerance of 0.05 s is three frames at 60 fps, so the run may stop a frame beside the
    // exact limit.
    EXPECT_NEAR(j.value("game_seconds", 0.0), 12.0, 0.05);
}

}  // namespace
