// Runs of the real game recorded and shipped with the tests (tests/replays/recorded/, made by
// scripts/record-replays): each replays headless to the end it was recorded with. One is story
// level 1 won by keyboard and mouse in a real window.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/ReplayFile.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace fs = std::filesystem;

namespace {

// What each recording shows, loosely enough that recording it again after a change of play
// (scripts/record-replays) needs no edit here: the exact end is the recording's own.
struct Recorded {
    const char* file;
    const char* recordedIn;
    const char* outcome;
    int minCoins;  // at the end: a story level's kill target pays the level times 100
    int minKills;  // the bot's report only (-1: no bot)
};

void PrintTo(const Recorded& r, std::ostream* os) { *os << r.file; }

class RecordedRun : public ::testing::TestWithParam<Recorded> {};

TEST_P(RecordedRun, ReplaysToTheEndItWasRecordedWith) {
    const Recorded& r = GetParam();
    const std::string file = std::string(GS_SOURCE_DIR) + "/tests/replays/recorded/" + r.file;
    const std::string bytes = engine::Files::ReadAll(file, 1u << 26).value_or("");
    app::ReplayHeader h;
    std::string_view records;
    std::string error;
    ASSERT_TRUE(app::ReadReplayFile(bytes, h, records, error)) << file << " " << error;
    ASSERT_EQ(app::IdentityMismatch(h, r.file), "")
        << "the recording is of another build of the game: record it again with scripts/record-replays";
    EXPECT_EQ(h.recordedIn, r.recordedIn);

    testing_support::TempDir dir;
    testing_support::GameRun run;
    run.args = {"--replay", file, "--headless", "--report", dir.path() + "/report.json"};
    run.setEnv = {{"SDL_AUDIODRIVER", "dummy"}, {"TMPDIR", dir.path()}};
    run.stdoutPath = dir.path() + "/out.txt";
    run.stderrPath = dir.path() + "/err.txt";
    const int status = testing_support::RunGameProgram(run);
    const std::string out = engine::Files::ReadAll(run.stdoutPath).value_or("");
    EXPECT_EQ(status, 0) << out << engine::Files::ReadAll(run.stderrPath).value_or("");
    EXPECT_NE(out.find(std::string(" ended as recorded: ") + r.outcome + "\n"), std::string::npos) << out;
    const engine::Json report =
        engine::JsonText::Parse(engine::Files::ReadAll(dir.path() + "/report.json").value_or("")).value_or(engine::Json());
    EXPECT_EQ(report.value("outcome", ""), r.outcome);
    EXPECT_GE(report.value("coins", -1), r.minCoins);
    if (r.minKills >= 0) {
        EXPECT_GE(report.value("kills", -1), r.minKills);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RecordedRun,
                         ::testing::Values(Recorded{"level1-window.gsreplay", "window", "won", 100, -1},
                                           Recorded{"level3-bot.gsreplay", "headless", "won", 300, 3},
                                           Recorded{"freeroam-bot.gsreplay", "headless", "running", 1, 1}),
                         [](const ::testing::TestParamInfo<Recorded>& info) {
                             std::string n = info.param.file;
                             n = n.substr(0, n.find('.'));
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
