// The program restarts itself once so that glibc's allocator puts the heap on transparent huge
// pages; the restart must keep every argument and must not happen when switched off.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/HugePages.h"
#include "engine/storage/Json.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace {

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
    testing_support::GameRun run;
    run.args = {"--headless", "--seconds",  "0.5",      "--fps",    "30",  "--level",
                "2",          "--data-dir", dir.path(), "--report", report};
    run.setEnv = env;
    run.setEnv.insert(run.setEnv.begin(), {"GEARSHIFT_CONFIG_DIR", dir.path()});
    run.unsetEnv = {"GLIBC_TUNABLES"};  // (removed before `env` is added)
    run.stdoutPath = run.stderrPath = "/dev/null";
    EXPECT_EQ(testing_support::RunGameProgram(run), 0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    auto j = engine::JsonText::Parse(text.str());
    EXPECT_TRUE(j) << text.str();
    return j ? *j : engine::Json();
}

TEST(HugePageHeap, RestartKeepsTheArgumentsAndCanBeSwitchedOff) {
    const bool available = engine::KernelGivesHugePagesOnRequest() && !kSanitized;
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
