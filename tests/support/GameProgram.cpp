#include "tests/support/GameProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/EngineFixture.h"

namespace testing_support {

std::filesystem::path GameProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "gearshift";
}

int RunGameProgram(const GameRun& run) {
    // A cache folder of the run's own unless the test names one: runs never share baked meshes
    // with the user's or with each other by accident.
    bool ownCache = true;
    for (const auto& [k, v] : run.setEnv) ownCache = ownCache && k != "GEARSHIFT_CACHE_DIR";
    for (const std::string& k : run.unsetEnv) ownCache = ownCache && k != "GEARSHIFT_CACHE_DIR";
    std::unique_ptr<TempDir> cache = ownCache ? std::make_unique<TempDir>() : nullptr;
    // Everything the child needs is made before the fork: after it, only exec-safe calls.
    std::string prog = GameProgramPath().string();
    std::vector<std::string> args = run.args;
    std::vector<char*> argv{prog.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        for (const std::string& k : run.unsetEnv)
            ::unsetenv(k.c_str());
        if (cache) ::setenv("GEARSHIFT_CACHE_DIR", cache->path().c_str(), 1);
        for (const auto& [k, v] : run.setEnv)
            ::setenv(k.c_str(), v.c_str(), 1);
        if (!run.stdoutPath.empty() && !std::freopen(run.stdoutPath.c_str(), "w", stdout)) ::_exit(126);
        if (!run.stderrPath.empty() && !std::freopen(run.stderrPath.c_str(), "w", stderr)) ::_exit(126);
        ::execv(prog.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
