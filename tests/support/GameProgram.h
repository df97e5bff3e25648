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
    bool unprivileged = false;                                // run as testing_support's unprivileged user
    int uid = -1;                                             // as root: run as this user id (and group)
    std::string workingDir;                                   // empty: the test's own
};

// The program's exit status, or -1 when it did not exit normally.
int RunGameProgram(const GameRun& run);
// Starts the program and returns its process id at once (-1 on failure); WaitGameProgram gives
// its exit status as RunGameProgram does, or the signal that ended it as 128 + the signal.
int StartGameProgram(const GameRun& run);
int WaitGameProgram(int pid);

// Runs all of `runs`, at most `parallel` at a time (from one thread); their exit statuses, in the
// order of `runs`.
std::vector<int> RunGamePrograms(const std::vector<GameRun>& runs, int parallel);

// How many children a test may run at once: GEARSHIFT_TEST_JOBS if set, else the cores this
// process may use.
int TestJobs();

}  // namespace testing_support
