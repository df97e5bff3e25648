// Replays across the game: with seeds 1 to 5 the bot plays every story level and two minutes of
// free roam at a window's uneven frame times, recorded in this process; each recording is
// replayed by the real program in another process and must end as recorded (every check of the
// game's state along the way passed, the same report). Long: under the acceptance label.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace {

// Frame times as a window has them, different for every seed: whole milliseconds around 60 a
// second, slow frames, hitches, and now and then a frame time of no round value.
std::function<float(uint64_t)> WindowClock(uint64_t seed) {
    return [seed](uint64_t frame) {
        const uint64_t h = (frame + 1) * 0x9E3779B97F4A7C15ull ^ seed * 0xBF58476D1CE4E5B9ull;
        const uint64_t r = (h >> 29) % 1000;
        if (r < 8) return 0.09f + static_cast<float>(r) * 0.005f;
        if (r < 40) return 1.0f / 59.94f;
        if (r < 120) return 0.033f;
        return static_cast<float>(static_cast<double>(14 + (h >> 11) % 5) / 1000.0);
    };
}

struct Played {
    int seed;
    int level;  // 0: free roam
};

class ReplayAcceptance : public app_test::ProgramRun, public ::testing::WithParamInterface<Played> {};

TEST_P(ReplayAcceptance, TheBotsRunReplaysInAnotherProcessToTheSameEnd) {
    const Played& p = GetParam();
    const std::string file = engine::Paths::Join(out.path(), "run.gsreplay");
    std::vector<std::string> args = {"--headless", "--data-dir", data.path(), "--report", ReportPath(), "--autoplay",
                                     "--seed", std::to_string(p.seed), "--record", file};
    if (p.level > 0) {
        args.insert(args.end(), {"--level", std::to_string(p.level)});
    } else {
        args.insert(args.end(), {"--mode", "free", "--seconds", "120"});
    }
    app::ParseResult r = app::ParseCommandLine(args);
    ASSERT_EQ(r.error, "");
    r.options.frameClock = WindowClock(static_cast<uint64_t>(p.seed));
    testing::internal::CaptureStdout();
    const int recordedStatus = app::Run(r.options);
    const std::string recordedOut = testing::internal::GetCapturedStdout();
    engine::Json recorded = Report();
    recorded.erase("huge_page_heap");

    testing_support::GameRun run;
    const std::string replayReport = engine::Paths::Join(out.path(), "replayed.json");
    run.args = {"--replay", file, "--headless", "--report", replayReport};
    run.setEnv = {{"SDL_AUDIODRIVER", "dummy"}, {"TMPDIR", out.path()}};
    run.stdoutPath = engine::Paths::Join(out.path(), "replay-out.txt");
    run.stderrPath = engine::Paths::Join(out.path(), "replay-err.txt");
    EXPECT_EQ(testing_support::RunGameProgram(run), recordedStatus);
    const std::string replayedOut = engine::Files::ReadAll(run.stdoutPath).value_or("");
    EXPECT_NE(replayedOut.find(" ended as recorded: "), std::string::npos) << replayedOut;
    engine::Json replayed =
        engine::JsonText::Parse(engine::Files::ReadAll(replayReport).value_or("")).value_or(engine::Json());
    replayed.erase("huge_page_heap");
    EXPECT_EQ(replayed, recorded) << recordedOut;
}

std::vector<Played> Runs() {
    std::vector<Played> runs;
    for (int seed = 1; seed <= 5; ++seed)
        for (int level = 0; level <= 6; ++level) runs.push_back({seed, level});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(SeedsAndLevels, ReplayAcceptance, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<Played>& info) {
                             return "seed" + std::to_string(info.param.seed) +
                                    (info.param.level ? "_level" + std::to_string(info.param.level) : "_free_roam");
                         });

}  // namespace
