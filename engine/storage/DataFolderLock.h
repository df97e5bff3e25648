// Single ownership of the persistent data folder: the first copy of the game on a folder holds an
// advisory lock on "<folder>/.lock" for its whole run; a second copy on the same folder finds it
// held, reads what is there and writes nothing, so neither copy's saves can undo the other's.
// The kernel drops the lock when its holder ends, however it ends.
#pragma once

#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* kFileName = ".lock";

    enum class State {
        Owned,         // this run holds the folder
        HeldElsewhere, // another running copy holds it: this run must not write there
        Unavailable,   // no lock can be made there (read-only or missing folder): writes try anyway
    };

    // Takes the lock of the current data folder, once per folder: later calls give the first
    // answer, so a copy that started second stays a reader even after the first one ends (what
    // it holds in memory is older than the file by then).
    static State Acquire();
    // Whether this run may write files in the current data folder.
    static bool MayWrite() { return Acquire() != State::HeldElsewhere; }
    // The folder that the last Acquire was about.
    static std::string Folder();
    // The process id the holder wrote into the lock file, when another copy holds it (0 unknown).
    static long HolderPid();

    // Forgets the lock (closing this run's handle on it; a forked child that inherited the
    // handle does not free its parent's lock). Tests, and a change of data folder.
    static void Release();
};

}  // namespace engine
