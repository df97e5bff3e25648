// The program's command line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    int fps = 60;
    std::optional<double> seconds;  // stop after this much game time
    uint64_t seed = 1;
    bool seedGiven = false;
    std::string dataDir;
    std::string report;  // file, or "-" for standard output
    bool simulateAds = false;  // --ads simulate: a stand-in partner plays rewarded videos
    // Game start: the stored "Mode" to write (1 story, 0 free roam), the story level, the scene.
    std::optional<int> mode;
    std::optional<int> level;
    std::string scene;
    bool autoplay = false;           // --autoplay: the bot plays through the named inputs and clicks
    std::optional<int> character;    // --character N: roster index the bot selects (default 0)
    bool soak = false;               // --soak: after a loss in free roam the bot plays again
    double statsEvery = 0;           // --stats-every S: a line of memory and object counts every S s
    bool window = false;         // --window: a window even where none would open by default
    bool demo = false;           // --demo: the renderer's demo scene instead of the game
    bool viewer = false;         // --viewer: the city viewer with the fly camera instead of the game
    std::string screenshot;      // --screenshot FILE: a PNG of the frame at `screenshotAt`
    double screenshotAt = 0.0;   // --at SECONDS of run time (the first frame at or after it)
    std::string strip;           // --strip NAME: a PNG strip of frames of a body in the pose studio
    std::string record;          // --record FILE: write a replay of the run
    std::string replay;          // --replay FILE: play a recorded run back
    double speed = 1.0;          // --speed N: a replay in the window at N times the recorded pace
    // Not an option: tests give a headless run the uneven frame times of a window (frame number
    // from 0 -> seconds); empty for the fixed frame time.
    std::function<float(uint64_t)> frameClock;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
