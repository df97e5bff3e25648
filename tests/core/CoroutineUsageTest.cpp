// GCC 12 destroys the temporaries of a co_await expression twice. This scans the tree for awaits
// that build anything but a trivial wait in place; such code must bind the awaitable to a named
// local first (see engine/core/Sequence.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

TEST(CoroutineUsage, OnlyTrivialWaitsAreAwaitedInPlace) {
    namespace fs = std::filesystem;
    const std::regex inPlace(R"(co_await\s+([A-Za-z_][A-Za-z_0-9:]*)\s*\()");
    const std::regex trivial(R"(^(engine::)?(WaitSeconds|WaitRealSeconds|NextFrame)$)");
    int scanned = 0;
    for (const char* dir : {"engine", "game_flow", "hero", "enemies", "combat", "services", "presentation",
                            "content", "app", "tests"}) {
        fs::path root = fs::path(GS_SOURCE_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                auto comment = line.find("//");
                std::string code = comment == std::string::npos ? line : line.substr(0, comment);
                for (std::sregex_iterator it(code.begin(), code.end(), inPlace), end; it != end; ++it)
                    EXPECT_TRUE(std::regex_match((*it)[1].str(), trivial))
                        << entry.path().string() << ":" << number << ": " << line;
            }
            ++scanned;
        }
    }
    EXPECT_GT(scanned, 0) << "the source tree was not found at " << GS_SOURCE_DIR;
}

}  // namespace
