// Runs the built game program as a child process, for the tests of the real program.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// app/gearshift in the build folder (the test programs sit in tests/ beside app/).
std::filesystem::path GameProgramPath();

struct GameRun {
    std::vector<std::string> args;                            // after the program's name
    std::vector<std::pair<std::string, std::string>> setEnv;  // added to the environment
    std::vector<std::string> unsetEnv;                        // removed from it
    std::string stdoutPath, stderrPath;                       // where the output goes (empty: inherited)
};

// The program's exit status, or -1 when it did not exit normally.
int RunGameProgram(const GameRun& run);

}  // namespace testing_support
