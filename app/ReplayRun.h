// Recording a run and playing one back: what --record, --replay and the window's save key do
// around the frame loop (app/Runner.cpp).
//
// A recorded run starts as a new process does (fresh play state, the seed, the recorded files of
// the data and settings folders) and gives the notifications the clock "wall clock at the start
// plus the run's real time", so its replay meets the same reminders. The program's own actions
// between frames (the bot starting a level directly) are recorded as actions and done again by
// the replay at the same place.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/ReplayFile.h"
#include "engine/kits/DesktopNotifications.h"
#include "engine/replay/ReplayPlayer.h"
#include "engine/replay/ReplayRecorder.h"
#include "engine/storage/Json.h"

namespace app {

// A hash of the game's state: the clocks, the random source, every object of the active scene
// (active or not, where it is, how it is turned), the hero's health, kills, waves, coins, the
// unlocked level and the play state. A check compares it between a run and its replay.
uint64_t GameStateHash();

// Where the window saves replays: the folder "replays" in the data folder.
std::string ReplayFolder();

// Puts a run back into the state of a new process: play state, progress, settings read again,
// input, screen size.
void ResetProcessState();

// The report as recorded and compared: without what depends on the machine (huge_page_heap).
engine::Json ComparableReport(const engine::Json& report);

class RunRecording {
public:
    // Memory the window keeps its run in: a few KB a minute, so hours fit.
    static constexpr size_t kKeepBytes = 64u << 20;
    // What the window's saved replay shows (earlier frames are passed unseen).
    static constexpr double kShownSeconds = 180.0;

    // Takes the files of the data and settings folders and the wall clock now; call before
    // anything reads those folders.
    RunRecording(const Options& options, bool window);

    bool OpenFile(const std::string& path, std::string& error);
    void KeepInMemory() { recorder_->KeepInMemory(kKeepBytes); }
    void Attach() { recorder_->Attach(); }
    engine::ReplayRecorder& recorder() { return *recorder_; }
    engine::DesktopNotifications::Clock Clock() const;

    // The bot starts the gameplay scene directly (a level the progress has not opened).
    void StartDirectly(int mode, int level);
    // Closes the file with the end record. False when the file could not be written.
    bool Finish(const engine::Json& report, int status, uint64_t stateHash);
    // Writes what the window has played, as a replay in ReplayFolder() that shows its last
    // kShownSeconds; the file's path, or why it could not.
    bool SaveKept(const engine::Json& report, std::string& pathOrError);

private:
    ReplayHeader header_;
    std::unique_ptr<engine::ReplayRecorder> recorder_;
};

class ReplaySession {
public:
    ReplaySession() = default;
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Reads `path` and checks it fits this build; false with one line when it cannot be played.
    bool Open(const std::string& path, std::string& error);
    // The recorded options, with how to show the replay taken from the command line.
    Options RunOptions(const Options& cli) const;
    // Puts the recorded files into private folders and points the game at them; the player's
    // own folders are never touched.
    bool UseFolders(std::string& error);
    engine::DesktopNotifications::Clock Clock() const;
    // The player of the file's frames; `startDirectly(mode, level)` does the recorded starts.
    engine::ReplayPlayer& Player(std::function<void(int, int)> startDirectly);
    const ReplayHeader& header() const { return header_; }
    const engine::ReplayScan& scan() const { return scan_; }

    // Compares the end with the recording and prints the closing line to `out`; the exit status:
    // the run's own, or 1 when the replay went otherwise than the recording.
    int Finish(const engine::Json& report, int status, uint64_t stateHash, std::ostream& out);

private:
    std::string path_;
    std::string bytes_;
    std::string_view records_;
    ReplayHeader header_;
    engine::ReplayScan scan_;
    std::unique_ptr<engine::ReplayPlayer> player_;
    std::string folder_;
    std::optional<std::string> previousData_, previousConfig_;
};

}  // namespace app
