// The program restarts itself once so that glibc's allocator puts the heap on transparent huge
// pages; the restart must keep every argument and must not happen when switched off.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/Json.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

fs::path ProgramPath() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "gearshift";
}

bool KernelHugePagesOnRequest() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(in, mode);
    return mode.find("[madvise]") != std::string::npos;
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// Runs the program headless for half a second with `env` added; its report.
engine::Json RunWith(const std::vector<std::pair<std::string, std::string>>& env) {
    testing_support::TempDir dir;
    const std::string report = dir.path() + "/report.json";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("GEARSHIFT_CONFIG_DIR", dir.path().c_str(), 1);
        ::unsetenv("GLIBC_TUNABLES");
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        std::string prog = ProgramPath().string();
        std::vector<std::string> args = {prog, "--headless", "--seconds", "0.5", "--fps", "30", "--level", "2",
                                         "--data-dir", dir.path(), "--report", report};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(prog.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    auto j = engine::JsonText::Parse(text.str());
    EXPECT_TRUE(j) << text.str();
    return j ? *j : engine::Json();
}

TEST(HugePageHeap, RestartKeepsTheArgumentsAndCanBeSwitchedOff) {
    const bool available = KernelHugePagesOnRequest() && !kSanitized;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
        bool expected;
    };
    const Case cases[] = {
        {"default", {}, available},
        {"switched off", {{"GEARSHIFT_HUGE_PAGES", "0"}}, false},
        {"other tunables kept", {{"GLIBC_TUNABLES", "glibc.malloc.arena_max=2"}}, available},
        {"already set: no restart needed", {{"GLIBC_TUNABLES", "glibc.malloc.hugetlb=1"}}, !kSanitized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Json r = RunWith(c.env);
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["huge_page_heap"], c.expected);
        // Every argument survived: 0.5 s at 30 fps of level 2 of the gameplay scene.
        EXPECT_EQ(r["frames"], 15);
        EXPECT_EQ(r["level"], 2);
        EXPECT_EQ(r["scene"], "GamePlay");
    }
}

}  // namespace
