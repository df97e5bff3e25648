// An hour of free roam played by the autoplay at a fixed frame time: the bot keeps killing (no ten
// game minutes without a kill), no error lines, flat memory, a bounded number of live scene
// objects. Runs the real program; `ctest -L soak` runs it alone and scripts/soak runs longer ones.
// GEARSHIFT_SOAK_SECONDS overrides the hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/Json.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
    double seconds;
    long rssKb;
    long objects;
    long kills;
};

// Longest stretch of game time without a kill.
constexpr double kLongestQuiet = 600.0;

// Error texts the game itself defines for content mistakes; anything else is a fault.
bool DefinedByTheGame(const std::string& line) {
    for (const char* text :
         {"No Objectives have been defined in the inspector !",
          "No Rewards have been defined in the inspector !",
          "No rewards have been defined in the inspector !", "Game over reason for index "})
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(FreeRoamSoak, AnHourOfPlayKeepsMemoryFlatAndObjectsBounded) {
    double seconds = 3600;
    if (const char* s = std::getenv("GEARSHIFT_SOAK_SECONDS")) seconds = std::max(1200.0, std::atof(s));
    testing_support::TempDir dir;
    const std::string out = dir.path() + "/out.txt", err = dir.path() + "/err.txt";
    testing_support::GameRun run;
    run.args = {"--headless",
                "--autoplay",
                "--mode",
                "free",
                "--soak",
                "--seed",
                "3",
                "--seconds",
                std::to_string(static_cast<int>(seconds)),
                "--stats-every",
                "60",
                "--data-dir",
                dir.path()};
    run.setEnv = {{"GEARSHIFT_CONFIG_DIR", dir.path()}, {"SDL_AUDIODRIVER", "dummy"}};
    run.stdoutPath = out;
    run.stderrPath = err;
    EXPECT_EQ(testing_support::RunGameProgram(run), 0);

    std::vector<Sample> samples;
    std::ifstream o(out);
    for (std::string line; std::getline(o, line);) {
        if (line.rfind("stats: ", 0) != 0) continue;
        auto j = engine::JsonText::Parse(line.substr(7));
        ASSERT_TRUE(j) << line;
        ASSERT_TRUE(j->contains("kills")) << line;
        samples.push_back({(*j)["game_seconds"].get<double>(), (*j)["rss_kb"].get<long>(),
                           (*j)["objects"].get<long>(), (*j)["kills"].get<long>()});
    }
    // A line a minute of the game's clock, which runs behind the run's frames by its hit pauses
    // and slow motion (a few per cent in a fighting hour).
    ASSERT_GE(samples.size(), static_cast<size_t>(seconds / 60 * 0.9));

    // A soak of an idle or stuck hero measures nothing: the kills must keep coming.
    double lastRise = 0, quiet = 0, quietFrom = 0;
    long kills = 0;
    for (const Sample& s : samples) {
        if (s.kills > kills) {
            kills = s.kills;
            lastRise = s.seconds;
        } else if (s.seconds - lastRise > quiet) {
            quiet = s.seconds - lastRise;
            quietFrom = lastRise;
        }
    }
    EXPECT_LT(quiet, kLongestQuiet) << "no kill for " << quiet << " s of game time from t=" << quietFrom
                                    << " s (" << kills << " kills in all)";

    std::ifstream e(err);
    int faults = 0;
    for (std::string line; std::getline(e, line);)
        if (line.rfind("error: ", 0) == 0 && !DefinedByTheGame(line)) {
            ADD_FAILURE() << line;
            if (++faults > 10) break;
        }

    // Memory at the end within 10% of minute 10; objects never far above the first ten minutes'.
    auto at = [&](double s) {
        return *std::min_element(samples.begin(), samples.end(), [&](const Sample& a, const Sample& b) {
            return std::abs(a.seconds - s) < std::abs(b.seconds - s);
        });
    };
    const Sample ten = at(600), last = samples.back();
    EXPECT_LE(last.rssKb, ten.rssKb * 11 / 10)
        << "resident memory grew from " << ten.rssKb << " kB at minute 10";
    long early = 0, later = 0;
    for (const Sample& s : samples)
        (s.seconds <= 600 ? early : later) = std::max(s.seconds <= 600 ? early : later, s.objects);
    EXPECT_LE(later, early * 3 / 2) << "live objects grew from at most " << early
                                    << " in the first ten minutes";
}

}  // namespace
