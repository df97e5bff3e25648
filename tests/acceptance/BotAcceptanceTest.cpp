// The bot's acceptance runs, on the real program played headless, many at once
// (GEARSHIFT_TEST_JOBS, else the cores this process may use): free roam reaches its third wave
// within ten minutes in at least 19 of seeds 1 to 20, and every story level is won in every seed
// 1 to 20. `ctest -L acceptance` runs them alone; the sanitizer run leaves them out.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace {

constexpr int kSeeds = 20;

struct Played {
    int status = -1;
    engine::Json report;
};

// One bot run per entry of `args` (after the headless, bot, data and report options), each in
// its own data and config folder.
std::vector<Played> Play(const std::vector<std::vector<std::string>>& args) {
    testing_support::TempDir root;
    std::vector<testing_support::GameRun> runs;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string dir = engine::Paths::Join(root.path(), std::to_string(k));
        std::filesystem::create_directories(dir);
        testing_support::GameRun run;
        run.args = {"--headless", "--autoplay", "--data-dir", dir, "--report", engine::Paths::Join(dir, "report.json")};
        run.args.insert(run.args.end(), args[k].begin(), args[k].end());
        run.setEnv = {{"GEARSHIFT_CONFIG_DIR", dir}, {"SDL_AUDIODRIVER", "dummy"}};
        run.stdoutPath = engine::Paths::Join(dir, "out.txt");
        run.stderrPath = engine::Paths::Join(dir, "err.txt");
        runs.push_back(std::move(run));
    }
    const std::vector<int> statuses = testing_support::RunGamePrograms(runs, testing_support::TestJobs());
    std::vector<Played> out;
    for (size_t k = 0; k < runs.size(); ++k) {
        const std::string text = engine::Files::ReadAll(runs[k].args[5]).value_or("");
        out.push_back({statuses[k], engine::JsonText::Parse(text).value_or(engine::Json())});
    }
    return out;
}

std::string Describe(const Played& p) {
    std::ostringstream s;
    s << "exit " << p.status << ", " << p.report.value("outcome", std::string("no report")) << " after "
      << static_cast<int>(p.report.value("game_seconds", 0.0)) << " s, " << p.report.value("kills", -1) << " kills, "
      << p.report.value("waves", -1) << " waves, health " << p.report.value("health", 0.0);
    return s.str();
}

TEST(BotAcceptance, FreeRoamReachesTheThirdWaveWithinTenMinutesInNineteenOfTwentySeeds) {
    std::vector<std::vector<std::string>> args;
    for (int seed = 1; seed <= kSeeds; ++seed)
        args.push_back({"--mode", "free", "--seed", std::to_string(seed), "--seconds", "600"});
    const std::vector<Played> played = Play(args);
    int reached = 0;
    std::ostringstream table;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const Played& p = played[static_cast<size_t>(seed - 1)];
        // Reached, even if the hero fell later in the ten minutes.
        const bool third = p.report.value("waves", 0) >= 3;
        reached += third;
        table << "seed " << seed << (third ? "  " : " x ") << Describe(p) << "\n";
    }
    std::cout << table.str();
    EXPECT_GE(reached, 19) << "the third wave came in " << reached << " of " << kSeeds << " seeds\n" << table.str();
}

TEST(BotAcceptance, EveryStoryLevelIsWonInEverySeed) {
    std::vector<std::vector<std::string>> args;
    for (int level = 1; level <= 6; ++level)
        for (int seed = 1; seed <= kSeeds; ++seed)
            args.push_back({"--level", std::to_string(level), "--seed", std::to_string(seed)});
    const std::vector<Played> played = Play(args);
    for (int level = 1; level <= 6; ++level) {
        int won = 0;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            const Played& p = played[static_cast<size_t>((level - 1) * kSeeds + seed - 1)];
            if (p.status == 0 && p.report.value("outcome", std::string()) == "won")
                ++won;
            else
                ADD_FAILURE() << "level " << level << ", seed " << seed << ": " << Describe(p);
        }
        std::cout << "level " << level << ": won in " << won << " of " << kSeeds << " seeds\n";
    }
}

}  // namespace
