/*
 * Picks the ids for unprivileged work and runs a function under them in a forked child. Root
 * becomes "nobody"; any other caller keeps its own ids, and handing over files does nothing. Files
 * must be handed over before the steps that write to them run.
 */
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {

namespace {
constexpr int kNobody = 65534;  // the kernel's overflow id, "nobody" on Debian
}

int UnprivilegedUid() {
    if (::geteuid() != 0) return static_cast<int>(::geteuid());
    const passwd* p = ::getpwnam("nobody");
    return p ? static_cast<int>(p->pw_uid) : kNobody;
}

int UnprivilegedGid() {
    if (::geteuid() != 0) return static_cast<int>(::getegid());
    const passwd* p = ::getpwnam("nobody");
    return p ? static_cast<int>(p->pw_gid) : kNobody;
}

void GiveToUnprivileged(const std::string& path) {
    if (::geteuid() != 0) return;
    const uid_t uid = static_cast<uid_t>(UnprivilegedUid());
    const gid_t gid = static_cast<gid_t>(UnprivilegedGid());
    std::error_code ec;
    if (::chown(path.c_str(), uid, gid) != 0) return;
    // Uses lchown so that a symbolic link inside the tree changes owner itself, not the file it
    // points to.
    for (const auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        if (::lchown(e.path().c_str(), uid, gid) != 0) return;
}

// Only the low 8 bits of the returned value survive as exit status: 256 reads as 0. The child ends
// with _exit, so the test process's exit handlers do not run twice.
int RunUnprivileged(const std::function<int()>& steps) {
    const gid_t gid = static_cast<gid_t>(UnprivilegedGid());
    const uid_t uid = static_cast<uid_t>(UnprivilegedUid());
    const bool drop = ::geteuid() == 0;
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(125);
        ::_exit(steps());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
