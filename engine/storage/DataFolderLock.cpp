/*
 * Takes an exclusive flock on a file in the persistent data folder, so that one copy of the game
 * at a time owns it. Acquire remembers the outcome for the current folder and calls Take when
 * there is none to reuse. Ownership lasts while the descriptor stays open, until Release or a
 * change of folder.
 */
#include "engine/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

namespace engine {

namespace {
struct LockState {
    std::string folder;
    std::optional<DataFolderLock::State> state;
    int fd = -1;
    long holder = 0;
};
LockState& L() {
    static LockState s;
    return s;
}

// Gives 0 when the file is empty, unreadable or holds no number; the spare zero byte keeps the
// text terminated for strtol.
long ReadPid(int fd) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    return std::strtol(buf, nullptr, 10);
}

DataFolderLock::State Take(const std::string& folder, LockState& s, bool quiet) {
    const std::string path = Paths::Join(folder, DataFolderLock::kFileName);
    auto unavailable = [&](int err) {
        if (!quiet)
            Log::Warning("Cannot lock the data folder " + folder + " (" + std::strerror(err) +
                         "); another copy of the game on it would not be noticed.");
        return DataFolderLock::State::Unavailable;
    };
    // No O_TRUNC here: it would wipe the holder's pid before the lock is known to be free.
    // O_CLOEXEC keeps programs started through exec from inheriting the descriptor and prolonging
    // the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return unavailable(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return unavailable(err);
        }
        s.holder = ReadPid(fd);
        ::close(fd);
        Log::Warning("Another copy of the game" +
                     (s.holder > 0 ? " (process " + std::to_string(s.holder) + ")" : std::string()) +
                     " is using the data folder " + folder + "; this copy reads it but writes nothing there.");
        return DataFolderLock::State::HeldElsewhere;
    }
    // Who holds it, for the message the next copy shows; only informative.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;
    }
    s.fd = fd;
    return DataFolderLock::State::Owned;
}
}  // namespace

DataFolderLock::State DataFolderLock::Acquire() {
    LockState& s = L();
    const std::string folder = Paths::PersistentDataFolder();
    bool retry = false;
    if (s.state && s.folder == folder) {
        // HeldElsewhere sticks as well: this copy stays a reader of the folder even if the other
        // one exits, until Release.
        if (*s.state != State::Unavailable) return *s.state;
        retry = true;  // a folder that could not be locked may be lockable now (made writable)
    } else if (s.state) {
        Release();
    }
    s.folder = folder;
    s.holder = 0;
    // A retry is quiet, so repeated calls log the warning once per folder.
    s.state = Take(folder, s, retry);
    return *s.state;
}

std::string DataFolderLock::Folder() { return L().folder; }

long DataFolderLock::HolderPid() { return L().holder; }

void DataFolderLock::Release() {
    LockState& s = L();
    // Only close: unlocking would also free a lock this handle shares with a parent process.
    if (s.fd >= 0) ::close(s.fd);
    s = LockState();
}

}  // namespace engine
