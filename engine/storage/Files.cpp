/*
 * Reads, replaces, removes and sets aside whole files through POSIX calls. A write travels from a
 * fresh temporary in the target's folder through flush and close to a rename over the target;
 * ordinary failures on the way unlink the temporary. A simulated crash leaves it behind, and
 * RemoveStaleTemporaries finds such leftovers by the suffix TemporaryName puts in. Two
 * process-wide switches, set by the hooks, steer the write path, and failures come back as return
 * values, with text made from errno where a caller asks for it.
 */
#include "engine/storage/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace engine {

namespace {
bool& CrashBeforeRename() {
    static bool b = false;
    return b;
}
bool& FlushToDisk() {
    static bool b = true;
    return b;
}
// Text before the last slash: "a/b.json" gives "a", "/b.json" gives "/" and "b.json" gives ".", so
// the result is never empty.
std::string Folder(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}
std::string BaseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Reads errno, so it must run before any close or unlink that could overwrite it.
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

// A name no other write uses: the process id keeps forked or parallel copies apart, the counter
// keeps this process's writes apart, and the random part keeps a name from a crashed earlier run
// of the same pid unlikely. It is drawn apart from the game's seeded random source, so saving
// never changes what a seeded run plays.
std::string TemporaryName(const std::string& path) {
    static std::mt19937_64 gen(std::random_device{}() ^
                               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static uint64_t counter = 0;
    char unique[64];
    // At most 51 characters and the terminator, so 64 hold it. For "a.json", process 1234 starts
    // with a name like "a.json.tmp.1234.1.0000beef".
    std::snprintf(unique, sizeof unique, ".%ld.%llu.%08llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(++counter), static_cast<unsigned long long>(gen() & 0xffffffffu));
    return path + Files::kTemporarySuffix + unique;
}

// Creates the temporary exclusively: an existing name (a pipe, a link, an old file) is never
// opened, so nothing planted there can block the write or redirect it.
int CreateTemporary(const std::string& path, std::string& tmp, std::string* error) {
    constexpr int kAttempts = 16;
    for (int i = 0; i < kAttempts; ++i) {
        tmp = TemporaryName(path);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        // Only a taken name is worth another try; a missing folder or denied access would fail the
        // same way under a new name.
        if (errno != EEXIST) break;
    }
    SetError(error, "cannot create a temporary file beside " + path);
    return -1;
}
}  // namespace

void Files::SimulateCrashBeforeRename(bool on) { CrashBeforeRename() = on; }
void Files::SetFlushToDisk(bool on) { FlushToDisk() = on; }

bool Files::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Files::ReadResult Files::Read(const std::string& path, size_t maxBytes) {
    ReadResult r;
    // Non-blocking: a pipe at the path must not hang the game in open or read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return r;
        r.status = ReadStatus::Unreadable;
        r.error = std::strerror(errno);
        return r;
    }
    struct stat st {};
    // Checked on the descriptor, not the path, so the file judged is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return r;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        r.status = ReadStatus::TooLarge;
        return r;
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.status = ReadStatus::Unreadable;
            r.error = std::strerror(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // The file may have grown since fstat, so the limit is checked again on what was really
        // read; exactly maxBytes still passes.
        if (out.size() > maxBytes) {
            ::close(fd);
            r.status = ReadStatus::TooLarge;
            return r;
        }
    }
    ::close(fd);
    r.status = ReadStatus::Ok;
    r.text = std::move(out);
    return r;
}

std::optional<std::string> Files::ReadAll(const std::string& path, size_t maxBytes) {
    ReadResult r = Read(path, maxBytes);
    if (r.status != ReadStatus::Ok) return std::nullopt;
    return std::move(r.text);
}

bool Files::WriteAtomic(const std::string& path, const std::string& content, std::string* error) {
    std::string folder = Folder(path);
    std::string tmp;
    int fd = CreateTemporary(path, tmp, error);
    if (fd < 0) return false;
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop moves on by what went in; empty
        // content skips it and gives an empty file.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot write " + tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Flushed before the rename: otherwise the new name could reach the disk ahead of its data,
    // and a power cut could leave a broken file.
    if (FlushToDisk() && ::fsync(fd) != 0) {
        SetError(error, "cannot flush " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // Some file systems report a late write error only at close, so the old file is not replaced
    // until this succeeds.
    if (::close(fd) != 0) {
        SetError(error, "cannot write " + tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    if (CrashBeforeRename()) {
        if (error) *error = "simulated crash before rename";
        return false;
    }
    // Both names are in one folder, so the rename swaps the file in as one step; a link at the
    // path is itself replaced.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        SetError(error, "cannot replace " + path);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = FlushToDisk() ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool Files::Remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

int Files::RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = Folder(path);
    // For "a.json" the prefix is "a.json.tmp": "a.json.tmp.12.1.00ff00ff" matches, while
    // "a.json.tmpl" does not, as the next character must be a dot.
    const std::string prefix = BaseName(path) + kTemporarySuffix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // "<file>.tmp" (the fixed name of earlier builds) and "<file>.tmp.<unique>".
        if (name.compare(0, prefix.size(), prefix) != 0 || (name.size() > prefix.size() && name[prefix.size()] != '.'))
            continue;
        const std::string full = folder + "/" + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
        // A younger one may belong to a write still running in another copy; one aged exactly 60
        // seconds is removed.
        if (now - modified < std::chrono::seconds(kStaleTemporarySeconds)) continue;
        if (::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::string Files::FreeName(const std::string& path, const std::string& suffix) {
    for (int n = 1;; ++n) {
        std::string name = path + suffix + (n == 1 ? std::string() : "." + std::to_string(n));
        struct stat st {};
        // lstat sees a dangling link as taken, where stat would call the name free.
        if (::lstat(name.c_str(), &st) != 0) return name;  // free, or unknowable: the caller's step reports it
    }
}

std::optional<std::string> Files::MoveAside(const std::string& path, const std::string& suffix, std::string* error) {
    const std::string target = FreeName(path, suffix);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        SetError(error, "cannot move " + path + " to " + target);
        return std::nullopt;
    }
    return target;
}

}  // namespace engine
