// The program keeps progress safe from the outside: an unreadable progress file is never written
// over, a second copy of the game on the same data folder plays without saving, SIGTERM and SIGINT
// end a run cleanly, out-of-range options stop before anything runs, and without $HOME the files
// still land somewhere the log names. The real program, as a player or a script starts it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/Json.h"
#include "game_flow/SaveData.h"
#include "game_flow/Tov_SaveLoad.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"
#include "tests/support/Unprivileged.h"

using namespace engine;
using testing_support::GameRun;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The progress file of an earlier run, verified: Level 5, 4321 coins.
std::string EarlierProgress() {
    game::SaveData saved(5, 4321, std::vector<game::PlayerSaveableAttributes>{{"Striker", false}, {"Bolt", false}});
    saved.hashOfSaveData = game::Tov_SaveLoad::HashGenerator(saved.ToText());
    return saved.ToText();
}

// Waits until `path` holds `part` (at most `seconds`).
bool WaitFor(const std::string& path, const std::string& part, double seconds = 60.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (Has(Slurp(path), part)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A program started in the background; killed at the end of the scope if it is still running
// (a failed check must not leave it behind).
struct Background {
    int pid = -1;
    explicit Background(const GameRun& run) : pid(testing_support::StartGameProgram(run)) {}
    ~Background() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            testing_support::WaitGameProgram(pid);
        }
    }
    int Wait() {
        const int status = testing_support::WaitGameProgram(pid);
        pid = -1;
        return status;
    }
};

// A run of the real program with its own data, config and output folders.
struct ProgramFolders {
    TempDir data, config, out;
    std::string save() const { return data.path() + "/SavedGame.json"; }
    std::string report() const { return out.path() + "/report.json"; }
    std::string stdoutPath() const { return out.path() + "/stdout.txt"; }
    std::string stderrPath() const { return out.path() + "/stderr.txt"; }
    GameRun Run(std::vector<std::string> args) const {
        GameRun run;
        run.args = {"--headless", "--data-dir", data.path(), "--report", report()};
        run.args.insert(run.args.end(), args.begin(), args.end());
        run.setEnv = {{"GEARSHIFT_CONFIG_DIR", config.path()}, {"SDL_AUDIODRIVER", "dummy"}};
        run.stdoutPath = stdoutPath();
        run.stderrPath = stderrPath();
        return run;
    }
};

// --- An unreadable progress file ---

TEST(ProgressSafetyProgram, AnUnreadableProgressFileIsNeverWrittenOver) {
    ProgramFolders f;
    const std::string earlier = EarlierProgress();
    {
        std::ofstream(f.save(), std::ios::binary) << earlier;
    }
    ::chmod(f.save().c_str(), 0);
    for (const std::string& dir : {f.data.path(), f.config.path(), f.out.path()}) testing_support::GiveToUnprivileged(dir);

    // The scenes that save at their start or on a coin, each a run of its own.
    const std::vector<std::vector<std::string>> runs = {
        {"--scene", "PlayerSelection", "--seconds", "1"},
        {"--scene", "MainMenu", "--seconds", "1"},
        {"--mode", "free", "--seconds", "1"},
        {"--autoplay", "--level", "1"},  // the bot wins it: coins, an unlock, each a save skipped
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        GameRun run = f.Run(args);
        run.unprivileged = true;
        const int status = testing_support::RunGameProgram(run);
        EXPECT_EQ(status, 0) << Slurp(f.stderrPath());
        EXPECT_TRUE(Has(Slurp(f.stderrPath()), "Could not read the progress file " + f.save() +
                                                    " (Permission denied); playing with fresh progress. The file is "
                                                    "left as it is: this run saves nothing."))
            << Slurp(f.stderrPath());
        struct stat st {};
        ASSERT_EQ(::stat(f.save().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0u) << "the file is as the player left it";
        ::chmod(f.save().c_str(), 0644);
        EXPECT_EQ(Slurp(f.save()), earlier) << "Level 5 and 4321 coins are still there";
        ::chmod(f.save().c_str(), 0);
    }
    EXPECT_TRUE(Has(Slurp(f.stdoutPath()), "autoplay: level 2 unlocked")) << "the last run played and won";
}

TEST(ProgressSafetyProgram, TwoCopiesOnOneDataFolderTheSecondPlaysWithoutSaving) {
    ProgramFolders f;
    const std::string earlier = EarlierProgress();
    std::ofstream(f.save(), std::ios::binary) << earlier;
    GameRun firstRun = f.Run({"--scene", "PlayerSelection", "--seconds", "100000", "--stats-every", "0.5"});
    firstRun.args[4] = f.out.path() + "/first.json";
    firstRun.stdoutPath = f.out.path() + "/first.out";
    firstRun.stderrPath = f.out.path() + "/first.err";
    Background firstCopy(firstRun);
    const int first = firstCopy.pid;
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor(firstRun.stdoutPath, "stats:")) << Slurp(firstRun.stderrPath);
    const std::string afterFirst = Slurp(f.save());  // the first copy saved its roster

    // The second copy on the same folder: it plays, says why it does not save, and writes nothing.
    ASSERT_EQ(testing_support::RunGameProgram(f.Run({"--scene", "PlayerSelection", "--seconds", "1"})), 0);
    EXPECT_TRUE(Has(Slurp(f.stderrPath()), "Another copy of the game (process " + std::to_string(first) +
                                               ") is using the data folder " + f.data.path() +
                                               "; this copy reads it but writes nothing there."))
        << Slurp(f.stderrPath());
    EXPECT_EQ(Slurp(f.save()), afterFirst);

    ::kill(first, SIGTERM);
    EXPECT_EQ(firstCopy.Wait(), 0);
    // With the first copy gone, the next one saves again.
    ASSERT_EQ(testing_support::RunGameProgram(f.Run({"--scene", "MainMenu", "--seconds", "0.5"})), 0);
    EXPECT_FALSE(Has(Slurp(f.stderrPath()), "Another copy")) << Slurp(f.stderrPath());
}

// --- Signals ---

TEST(ProgressSafetyProgram, SigtermAndSigintFinishTheFrameSaveAndExitZero) {
    struct Case {
        const char* what;
        int sig;
        bool window;
    };
    for (const Case& c : {Case{"SIGTERM headless", SIGTERM, false}, Case{"SIGINT headless", SIGINT, false},
                          Case{"SIGTERM in a window", SIGTERM, true}, Case{"SIGINT in a window", SIGINT, true}}) {
        SCOPED_TRACE(c.what);
        ProgramFolders f;
        GameRun run = f.Run({"--mode", "free", "--seconds", "100000", "--stats-every", "0.5"});
        if (c.window) {
            run.args[0] = "--window";
            run.setEnv.push_back({"SDL_VIDEODRIVER", "offscreen"});
            // Mesa's leftovers at exit are not ours for the leak checker (sanitizer builds).
            run.setEnv.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
        }
        Background game(run);
        ASSERT_GT(game.pid, 0);
        // Frames are running: the headless loop prints its stats, the window names its renderer.
        if (c.window) {
            ASSERT_TRUE(WaitFor(f.stderrPath(), "Renderer:")) << Slurp(f.stderrPath());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        } else {
            ASSERT_TRUE(WaitFor(f.stdoutPath(), "stats:")) << Slurp(f.stderrPath());
        }
        ::kill(game.pid, c.sig);
        EXPECT_EQ(game.Wait(), 0) << Slurp(f.stderrPath());
        EXPECT_TRUE(Has(Slurp(f.stderrPath()), "Quit on signal " + std::to_string(c.sig) +
                                                   " after the frame; settings saved."));
        // The run's end: its report, and the setting it changed.
        auto report = JsonText::Parse(Slurp(f.report()));
        ASSERT_TRUE(report) << "no report: the run did not end cleanly";
        EXPECT_GT(report->value("frames", 0), 0);
        EXPECT_EQ(JsonText::Parse(Slurp(f.config.path() + "/settings.json")).value_or(Json()), Json({{"Mode", 0}}));
    }
}

// --- The command line ---

TEST(ProgressSafetyProgram, OutOfRangeOptionsStopWithOneLineBeforeAnythingRuns) {
    ProgramFolders f;
    const std::string folder = f.out.path();
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"--screenshot", folder + "/a.png", "--at", "1e300"}, "gearshift: --at can be at most 10000000, not '1e300'"},
        {{"--seconds", "1e300"}, "gearshift: --seconds can be at most 10000000, not '1e300'"},
        {{"--autoplay", "--character", "9"},
         "gearshift: --character must be from 0 to 3 (the roster has 4 characters), not 9"},
        {{"--level", "3", "--mode", "free"}, "gearshift: --level plays a story level; it does not go with --mode free"},
        {{"--stats-every", "1e-300"}, "gearshift: --stats-every must be at least one frame (1/60 s at --fps 60)"},
        {{"--stats-every", "0.01", "--fps", "30"}, "gearshift: --stats-every must be at least one frame (1/30 s at --fps 30)"},
        {{"--report", folder}, "gearshift: --report names a folder, not a file: " + folder},
        {{"--report", folder + "/absent/r.json"},
         "gearshift: --report names a file in a folder that does not exist: " + folder + "/absent/r.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        GameRun run;
        run.args = {"--headless", "--data-dir", f.data.path()};
        run.args.insert(run.args.end(), c.args.begin(), c.args.end());
        run.setEnv = {{"GEARSHIFT_CONFIG_DIR", f.config.path()}};
        run.stdoutPath = f.stdoutPath();
        run.stderrPath = f.stderrPath();
        EXPECT_EQ(testing_support::RunGameProgram(run), 2);
        EXPECT_EQ(FirstLine(Slurp(f.stderrPath())), c.line);
        EXPECT_TRUE(fs::is_empty(f.data.path())) << "nothing ran: no progress, no lock";
        EXPECT_TRUE(fs::is_empty(f.config.path())) << "no setting stored";
        EXPECT_FALSE(fs::exists(folder + "/a.png"));
    }
}

// --- No home ---

TEST(ProgressSafetyProgram, WithoutHomeOrXdgTheLogSaysWhereTheProgressLives) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a user without an entry in the password database";
    constexpr int kNoSuchUser = 54321;
    ASSERT_EQ(::getpwuid(kNoSuchUser), nullptr);
    ProgramFolders f;
    ASSERT_EQ(::chown(f.data.path().c_str(), kNoSuchUser, kNoSuchUser), 0);
    GameRun run;
    run.args = {"--headless", "--scene", "MainMenu", "--seconds", "0.5"};
    run.unsetEnv = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "GEARSHIFT_DATA_DIR", "GEARSHIFT_CONFIG_DIR"};
    run.uid = kNoSuchUser;
    run.workingDir = f.data.path();
    run.stdoutPath = f.stdoutPath();
    run.stderrPath = f.stderrPath();
    ASSERT_EQ(testing_support::RunGameProgram(run), 0) << Slurp(f.stderrPath());
    const std::string w = f.data.path();
    EXPECT_TRUE(Has(Slurp(f.stderrPath()), "No home folder is known (HOME is not set and the password database has "
                                           "none for this user); the game keeps its files under " + w +
                                               " (progress in " + w + "/.local/share/gearshift, settings in " + w +
                                               "/.config/gearshift)."))
        << Slurp(f.stderrPath());
    EXPECT_TRUE(fs::exists(w + "/.local/share/gearshift/SavedGame.json"));
}

}  // namespace
