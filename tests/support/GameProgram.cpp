/*
 * Launches the game binary with fork and exec and turns its wait status into one int.
 * StartGameProgram prepares the arguments, ids and cache folder in the parent, and the child
 * applies them before execv. Each process id it returns must be waited for once, by
 * WaitGameProgram or by the two run functions, which do their own waiting. Runs of one test
 * process share a lazily made cache folder unless a run sets or unsets that variable itself.
 */
#include "tests/support/GameProgram.h"

#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/support/Unprivileged.h"

namespace testing_support {

namespace {

// The cache folder of this test process's program runs, unless a test names its own: runs never
// share baked meshes with the user's cache. Open to the unprivileged user a run may switch to,
// and removed when the process ends.
class RunsCache {
public:
    RunsCache() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "gearshift-runs-cache-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) {
            path_ = tmpl;
            ::chmod(path_.c_str(), 0777);
        }
    }
    ~RunsCache() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Made on the first call and removed by the static's destructor at exit. A forked child leaves
// through exec or _exit, so it never deletes its parent's folder. The path is empty if the folder
// could not be made.
const std::string& RunsCacheFolder() {
    static RunsCache cache;
    return cache.path();
}

}  // namespace

std::filesystem::path GameProgramPath() {
    // For example /b/tests/ui_tests gives /b/app/gearshift.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "gearshift";
}

int StartGameProgram(const GameRun& run) {
    bool ownCache = true;
    for (const auto& [k, v] : run.setEnv) ownCache = ownCache && k != "GEARSHIFT_CACHE_DIR";
    // Unsetting the variable counts as naming a cache too; otherwise the setenv in the child would
    // put it back.
    for (const std::string& k : run.unsetEnv) ownCache = ownCache && k != "GEARSHIFT_CACHE_DIR";
    const std::string cache = ownCache ? RunsCacheFolder() : std::string();
    // Everything the child needs is made before the fork: after it, only exec-safe calls.
    std::string prog = GameProgramPath().string();
    std::vector<std::string> args = run.args;
    std::vector<char*> argv{prog.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Only root can switch users; for anyone else a requested uid is ignored and the program runs
    // as the caller.
    const bool drop = (run.unprivileged || run.uid >= 0) && ::geteuid() == 0;
    const gid_t gid = static_cast<gid_t>(run.uid >= 0 ? run.uid : UnprivilegedGid());
    const uid_t uid = static_cast<uid_t>(run.uid >= 0 ? run.uid : UnprivilegedUid());
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!run.workingDir.empty() && ::chdir(run.workingDir.c_str()) != 0) ::_exit(126);
        // The output files are opened by the test's user, then the program runs as the other.
        if (!run.stdoutPath.empty() && !std::freopen(run.stdoutPath.c_str(), "w", stdout)) ::_exit(126);
        if (!run.stderrPath.empty() && !std::freopen(run.stderrPath.c_str(), "w", stderr)) ::_exit(126);
        // Groups go first and the user last: once setuid has given up root, the other two calls
        // would be refused. Exit codes tell the failed step: 125 for the switch, 126 for folder or
        // output, 127 for exec.
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(125);
        for (const std::string& k : run.unsetEnv)
            ::unsetenv(k.c_str());
        if (!cache.empty()) ::setenv("GEARSHIFT_CACHE_DIR", cache.c_str(), 1);
        for (const auto& [k, v] : run.setEnv)
            ::setenv(k.c_str(), v.c_str(), 1);
        ::execv(prog.c_str(), argv.data());
        ::_exit(127);
    }
    return static_cast<int>(pid);
}

int WaitGameProgram(int pid) {
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
    // A child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunGameProgram(const GameRun& run) {
    const int pid = StartGameProgram(run);
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<int> RunGamePrograms(const std::vector<GameRun>& runs, int parallel) {
    std::vector<int> statuses(runs.size(), -1);
    std::map<pid_t, size_t> running;
    size_t next = 0;
    while (next < runs.size() || !running.empty()) {
        // A limit of zero or less counts as 1, so the loop always moves on.
        while (next < runs.size() && static_cast<int>(running.size()) < std::max(1, parallel)) {
            const int pid = StartGameProgram(runs[next]);
            // A run that fails to start is not recorded and keeps its initial -1.
            if (pid > 0) running[static_cast<pid_t>(pid)] = next;
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, 0);
        auto it = running.find(done);
        if (it == running.end()) {
            if (done < 0) break;  // no children left to wait for
            continue;
        }
        statuses[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        running.erase(it);
    }
    return statuses;
}

int TestJobs() {
    if (const char* v = std::getenv("GEARSHIFT_TEST_JOBS"))
        if (const int n = std::atoi(v); n > 0) return n;
    // Counts the cores in the affinity mask, so a process pinned to 2 of 16 cores gets 2.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 2;
}

}  // namespace testing_support
