// Recording runs of the real game and replaying them: a run with a window's uneven frame times
// replays to the same end, bit for bit, in this process and in another; a real window run
// replays headless; other builds, cut-off and damaged files are handled as the player is told;
// a replay never writes to the player's folders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ReplayFile.h"
#include "app/Runner.h"
#include "engine/replay/ReplayStream.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace fs = std::filesystem;
using engine::Json;

namespace {

std::string Read(const std::string& path) { return engine::Files::ReadAll(path, 1u << 28).value_or(""); }
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
Json ReadJson(const std::string& path) { return engine::JsonText::Parse(Read(path)).value_or(Json()); }

// The report without what depends on the machine.
Json Comparable(Json j) {
    if (j.is_object()) j.erase("huge_page_heap");
    return j;
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// A window's frame times at about 60 a second: whole milliseconds that wander, slow frames,
// a hitch of a tenth of a second now and then, a few frames a float of no round value; so some
// frames run no physics step and others several.
float WindowFrameTime(uint64_t frame) {
    const uint64_t h = frame * 2654435761u;
    if (frame % 97 == 13) return 0.118f;
    if (frame % 211 == 5) return 0.004f;
    if (frame % 53 == 7) return 1.0f / 59.94f;
    return static_cast<float>(static_cast<double>(15 + h % 4) / 1000.0);
}

struct Child {
    int status = -1;
    std::string out, err;
};

// The real program in a child process (another address space: its own heap and layout).
Child RunChild(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
               const std::string& dir) {
    testing_support::GameRun run;
    run.args = args;
    run.setEnv = env;
    run.setEnv.push_back({"SDL_AUDIODRIVER", "dummy"});
    run.unsetEnv = {"GEARSHIFT_DATA_DIR"};
    run.stdoutPath = dir + "/child-out.txt";
    run.stderrPath = dir + "/child-err.txt";
    Child c;
    c.status = testing_support::RunGameProgram(run);
    c.out = Read(run.stdoutPath);
    c.err = Read(run.stderrPath);
    return c;
}

class ReplayRun : public app_test::ProgramRun {
protected:
    std::string File(const char* name) const { return engine::Paths::Join(out.path(), name); }

    // The bot plays story level 2 (not open yet in a new progress: it starts it directly) with
    // a window's frame times, recorded to `file`.
    int RecordLevelTwo(const std::string& file) {
        std::vector<std::string> args = {"--headless", "--data-dir", data.path(), "--report", File("recorded.json"),
                                         "--autoplay", "--level", "2", "--seed", "4", "--record", file};
        app::ParseResult r = app::ParseCommandLine(args);
        EXPECT_EQ(r.error, "");
        r.options.frameClock = WindowFrameTime;
        testing::internal::CaptureStdout();
        const int status = app::Run(r.options);
        recordedOut = testing::internal::GetCapturedStdout();
        return status;
    }
    // Replays `file` in this process.
    int ReplayHere(const std::string& file, const std::string& report) {
        app::ParseResult r = app::ParseCommandLine({"--replay", file, "--headless", "--report", report});
        EXPECT_EQ(r.error, "");
        testing::internal::CaptureStdout();
        const int status = app::Run(r.options);
        printed = testing::internal::GetCapturedStdout();
        return status;
    }
    std::string recordedOut;
};

TEST_F(ReplayRun, AWindowStyleRunReplaysToTheSameEndBitForBitHereAndInAnotherProcess) {
    const std::string file = File("level2.gsreplay");
    ASSERT_EQ(RecordLevelTwo(file), 0) << recordedOut;
    const Json recorded = ReadJson(File("recorded.json"));
    ASSERT_EQ(recorded.value("outcome", ""), "won") << recordedOut;
    ASSERT_NE(recordedOut.find("starting it directly"), std::string::npos) << "the recorded action is covered";

    // The file checks the game's state (every object's position and turn, the clocks, the random
    // source, health, kills, coins) every 300 frames and at the end; the replay compares them all.
    ASSERT_EQ(ReplayHere(file, File("here.json")), 0) << printed;
    EXPECT_NE(printed.find(" ended as recorded: won"), std::string::npos) << printed;
    const Json here = ReadJson(File("here.json"));
    EXPECT_EQ(Comparable(here), Comparable(recorded));
    EXPECT_EQ(Lines(printed, "autoplay: "), Lines(recordedOut, "autoplay: ")) << "the same events, in order";
    for (const char* key : {"frames", "game_seconds", "health", "kills", "coins", "outcome"})
        EXPECT_EQ(here[key], recorded[key]) << key;

    const Child child = RunChild({"--replay", file, "--headless", "--report", File("child.json")}, {}, out.path());
    EXPECT_EQ(child.status, 0) << child.out << child.err;
    EXPECT_NE(child.out.find(" ended as recorded: won"), std::string::npos) << child.out;
    EXPECT_EQ(Comparable(ReadJson(File("child.json"))), Comparable(recorded));

    // The checks are sharp: the same frames from another seed go out of step at the first one.
    std::string bytes = Read(file);
    app::ReplayHeader h;
    std::string_view records;
    std::string error;
    ASSERT_TRUE(app::ReadReplayFile(bytes, h, records, error)) << error;
    h.options.seed = 5;
    Write(File("seed5.gsreplay"), app::HeaderBytes(h) + std::string(records));
    EXPECT_EQ(ReplayHere(File("seed5.gsreplay"), File("seed5.json")), 1) << printed;
    EXPECT_NE(printed.find("replay: out of step with the recording from frame 300 on"), std::string::npos) << printed;
}

TEST_F(ReplayRun, ACutOffOrDamagedFilePlaysToItsLastWholeFrameAndSaysWhere) {
    const std::string file = File("level2.gsreplay");
    ASSERT_EQ(RecordLevelTwo(file), 0) << recordedOut;
    const std::string bytes = Read(file);
    app::ReplayHeader h;
    std::string_view records;
    std::string error;
    ASSERT_TRUE(app::ReadReplayFile(bytes, h, records, error)) << error;
    const size_t headerBytes = bytes.size() - records.size();

    // Cut in the middle, as a crash leaves it: every whole frame before the cut plays.
    const size_t cut = headerBytes + records.size() / 2;
    Write(File("cut.gsreplay"), bytes.substr(0, cut));
    const engine::ReplayScan cutScan = engine::ScanReplay(std::string_view(bytes).substr(headerBytes, cut - headerBytes));
    ASSERT_GT(cutScan.wholeFrames, 1000u);
    EXPECT_EQ(ReplayHere(File("cut.gsreplay"), File("cut.json")), 1) << "the level was not finished: " << printed;
    EXPECT_EQ(ReadJson(File("cut.json")).value("frames", 0u), cutScan.wholeFrames);
    EXPECT_NE(printed.find("replay: " + File("cut.gsreplay") + " stops at byte "), std::string::npos) << printed;
    EXPECT_NE(printed.find("played its " + std::to_string(cutScan.wholeFrames) + " frames"), std::string::npos)
        << printed;

    // A changed byte: play stops at the last check before it.
    std::string damaged = bytes;
    damaged[cut] = static_cast<char>(damaged[cut] ^ 0x5a);
    Write(File("damaged.gsreplay"), damaged);
    const engine::ReplayScan scan = engine::ScanReplay(std::string_view(damaged).substr(headerBytes));
    ASSERT_EQ(scan.fault, engine::ReplayDecoder::Fault::Damaged) << scan.error;
    EXPECT_EQ(scan.playableFrames % 300, 0u);
    ReplayHere(File("damaged.gsreplay"), File("damaged.json"));
    EXPECT_EQ(ReadJson(File("damaged.json")).value("frames", 0u), scan.playableFrames);
    EXPECT_NE(printed.find(" is damaged at byte "), std::string::npos) << printed;
}

TEST_F(ReplayRun, AnotherBuildsOrAnUnreadableFileIsRefusedInOneLineWithStatusTwo) {
    const std::string file = File("level2.gsreplay");
    ASSERT_EQ(RecordLevelTwo(file), 0) << recordedOut;
    std::string bytes = Read(file);
    app::ReplayHeader h;
    std::string_view records;
    std::string error;
    ASSERT_TRUE(app::ReadReplayFile(bytes, h, records, error)) << error;
    h.version = "0.0";
    Write(File("old.gsreplay"), app::HeaderBytes(h) + std::string(records));
    h.version = app::GameVersion();
    h.content = std::string(64, '0');
    Write(File("other.gsreplay"), app::HeaderBytes(h) + std::string(records));
    Write(File("text.gsreplay"), "hello");

    const std::pair<std::string, std::string> cases[] = {
        {File("old.gsreplay"), " was recorded by gearshift 0.0 (content "},
        {File("other.gsreplay"), " (content 000000000000) and this is gearshift "},
        {File("text.gsreplay"), " is not a replay file"},
        {File("missing.gsreplay"), "there is no replay file "},
    };
    for (const auto& [path, says] : cases) {
        const Child c = RunChild({"--replay", path, "--headless"}, {}, out.path());
        EXPECT_EQ(c.status, 2) << path;
        EXPECT_EQ(Lines(c.err, "").size(), 1u) << c.err;
        EXPECT_NE(c.err.find(says), std::string::npos) << c.err;
        EXPECT_EQ(c.err.rfind("gearshift: ", 0), 0u) << c.err;
    }
}

TEST_F(ReplayRun, AReplayNeverWritesToThePlayersFolders) {
    const std::string file = File("level2.gsreplay");
    ASSERT_EQ(RecordLevelTwo(file), 0) << recordedOut;
    // The player's folders as the game would find them, and a private temporary folder.
    testing_support::TempDir home;
    const std::string tmp = home.path() + "/tmp";
    fs::create_directories(tmp);
    const Child c = RunChild({"--replay", file, "--headless"},
                             {{"HOME", home.path()},
                              {"XDG_DATA_HOME", home.path() + "/data"},
                              {"XDG_CONFIG_HOME", home.path() + "/config"},
                              {"GEARSHIFT_CONFIG_DIR", home.path() + "/config/gearshift"},
                              {"TMPDIR", tmp}},
                             out.path());
    EXPECT_EQ(c.status, 0) << c.out << c.err;
    EXPECT_NE(c.out.find("ended as recorded"), std::string::npos) << c.out;
    // The replay saved progress and settings as the run did, in folders of its own, now gone.
    EXPECT_NE(c.err.find("New Game Creation Successful --> " + tmp + "/gearshift-replay-"), std::string::npos) << c.err;
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << " was written";
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(ReplayRun, ARealWindowRunReplaysHeadlessToTheSameEnd) {
    // The window's own loop on SDL's offscreen driver: real frame times of its clock.
    const std::string file = File("window.gsreplay");
    // Through SDL's video driver Mesa unloads its driver before a sanitizer build checks for
    // leaks, so its leftovers show as an unknown module: that check is left to in-process tests.
    const Child rec = RunChild({"--window", "--level", "1", "--seconds", "3", "--data-dir", data.path(), "--record",
                                file, "--report", File("window.json")},
                               {{"SDL_VIDEODRIVER", "offscreen"},
                                {"GEARSHIFT_CONFIG_DIR", config.path()},
                                {"ASAN_OPTIONS", "detect_leaks=0"}},
                               out.path());
    ASSERT_EQ(rec.status, 0) << rec.out << rec.err;
    app::ReplayHeader h;
    std::string_view records;
    std::string error;
    const std::string bytes = Read(file);
    ASSERT_TRUE(app::ReadReplayFile(bytes, h, records, error)) << error;
    EXPECT_EQ(h.recordedIn, "window");
    EXPECT_TRUE(engine::ScanReplay(records).ended);

    ASSERT_EQ(ReplayHere(file, File("replayed.json")), 0) << printed;
    EXPECT_NE(printed.find("ended as recorded: running"), std::string::npos) << printed;
    EXPECT_EQ(Comparable(ReadJson(File("replayed.json"))), Comparable(ReadJson(File("window.json"))));
}

TEST(ReplayOptions, OnlyHowToShowAReplayGoesWithIt) {
    app::ParseResult r = app::ParseCommandLine({"--replay", "run.gsreplay", "--window", "--speed", "2.5", "--report", "-"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.replay, "run.gsreplay");
    EXPECT_EQ(r.options.speed, 2.5);
    EXPECT_EQ(app::ParseCommandLine({"--record", "run.gsreplay", "--autoplay", "--level", "3"}).error, "");

    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--replay", "a", "--seed", "3"},
         "--replay takes the run's options from the file; --seed does not go with it (only --headless, --window, "
         "--speed and --report do)"},
        {{"--replay", "a", "--record", "b"},
         "--replay takes the run's options from the file; --record does not go with it (only --headless, --window, "
         "--speed and --report do)"},
        {{"--speed", "2"}, "--speed needs --replay"},
        {{"--replay", "a", "--headless", "--speed", "2"},
         "--speed paces a replay in the window; a headless replay runs as fast as it can"},
        {{"--replay", "a", "--speed", "0"}, "--speed needs a number above 0 and at most 100, not '0'"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--record"}, "option --record needs a value"},
    };
    for (const auto& [args, error] : bad) EXPECT_EQ(app::ParseCommandLine(args).error, error) << args[0];
    for (const char* o : {"--record FILE", "--replay FILE", "--speed N"})
        EXPECT_NE(app::Usage().find(o), std::string::npos) << o;
}

}  // namespace
