// Smoke test of the real program: a headless screenshot of the demo scene through Mesa's
// software OpenGL. Run it alone with: ctest -L screenshot
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>


#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/CommandLine.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace fs = std::filesystem;

namespace {

// Runs the program with no display and returns its exit status.
int RunProgram(const std::vector<std::string>& args, const char* videoDriver = nullptr) {
    // Mesa's software rasteriser keeps allocations the leak checker cannot see as reachable; in
    // sanitizer builds they are not ours to report. (Without a sanitizer the variable is unused.)
    testing_support::TempDir scratch;
    std::string suppressions = scratch.path() + "/lsan.supp";
    std::ofstream(suppressions) << "leak:swrast_dri.so\n";
    testing_support::GameRun run;
    run.args = args;
    run.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    run.setEnv = {{"SDL_AUDIODRIVER", "dummy"},
                  {"LSAN_OPTIONS", "suppressions=" + suppressions + ":print_suppressions=0"}};
    if (videoDriver) run.setEnv.emplace_back("SDL_VIDEODRIVER", videoDriver);
    // Through SDL's video driver Mesa unloads its driver before the leak check runs, so the
    // leftovers show as an unknown module no suppression can name: leave leak checking to the
    // in-process tests for these runs.
    if (videoDriver) run.setEnv.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    return testing_support::RunGameProgram(run);
}

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

Png Load(const fs::path& p) {
    Png img;
    int n = 0;
    unsigned char* data = stbi_load(p.c_str(), &img.w, &img.h, &n, 4);
    if (data) {
        img.rgba.assign(data, data + static_cast<size_t>(img.w) * img.h * 4);
        stbi_image_free(data);
    }
    return img;
}

TEST(ScreenshotSmoke, HeadlessDemoFrameIsRenderedWithItsHudText) {
    ASSERT_TRUE(fs::exists(testing_support::GameProgramPath()))
        << "build the gearshift program first: " << testing_support::GameProgramPath();
    testing_support::TempDir dir;
    fs::path shot = fs::path(dir.path()) / "demo.png";
    ASSERT_EQ(RunProgram({"--demo", "--headless", "--screenshot", shot.string(), "--at", "1"}), 0);
    Png img = Load(shot);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);

    // Not one flat colour: sky, ground, props and HUD.
    std::set<uint32_t> colours;
    for (int y = 0; y < img.h; y += 4)
        for (int x = 0; x < img.w; x += 4) {
            const unsigned char* p = img.At(x, y);
            colours.insert(static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 200u);

    // The HUD title (top-left, 24..784 x 20..68) has white and gold text pixels from its colour
    // tags; the sky behind it has neither.
    auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pred(img.At(x, y)) ? 1 : 0;
        return n;
    };
    auto white = [](const unsigned char* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
    auto gold = [](const unsigned char* p) { return p[0] > 220 && p[1] > 180 && p[1] < 230 && p[2] < 120; };
    EXPECT_GT(count(24, 20, 784, 68, white), 100);
    EXPECT_GT(count(24, 20, 784, 68, gold), 40);
    EXPECT_EQ(count(800, 20, 1100, 68, white), 0);
    // The buy button's label: white price digits on the red button at the bottom centre.
    EXPECT_GT(count(510, 610, 770, 680, white), 40);
}

TEST(ScreenshotSmoke, UnwritablePathFailsWithStatusOne) {
    ASSERT_TRUE(fs::exists(testing_support::GameProgramPath()));
    EXPECT_EQ(RunProgram({"--demo", "--headless", "--screenshot", "/nonexistent-dir/x.png"}), 1);
}

TEST(ScreenshotSmoke, WindowLoopRunsOnTheOffscreenDriverAndReadsItsBackBuffer) {
    ASSERT_TRUE(fs::exists(testing_support::GameProgramPath()));
    testing_support::TempDir dir;
    fs::path shot = fs::path(dir.path()) / "window.png";
    ASSERT_EQ(
        RunProgram({"--demo", "--window", "--seconds", "1", "--screenshot", shot.string(), "--at", "0.5"},
                   "offscreen"),
        0);
    Png img = Load(shot);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);
    int white = 0;
    for (int y = 20; y < 68; ++y)
        for (int x = 24; x < 784; ++x)
            white += img.At(x, y)[0] > 240 && img.At(x, y)[1] > 240 ? 1 : 0;
    EXPECT_GT(white, 100);
    // Asked for a window with no display and no driver named: a clear failure, not an invisible run.
    EXPECT_EQ(RunProgram({"--demo", "--window", "--seconds", "1"}), 1);
}

// A strip of the transformation: seven frames side by side, the robot standing in the first
// (a narrow figure) and the car in the last (a wide body), both in the robot's own paint.
TEST(ScreenshotSmoke, AStripShowsTheRobotTurningIntoTheCar) {
    ASSERT_TRUE(fs::exists(testing_support::GameProgramPath()));
    testing_support::TempDir dir;
    const fs::path strip = fs::path(dir.path()) / "strip.png";
    ASSERT_EQ(RunProgram({"--headless", "--strip", "transform", "--character", "1", "--screenshot", strip.string()}), 0);
    Png img = Load(strip);
    constexpr int kFrameW = 300, kFrameH = 360, kFrames = 7;
    ASSERT_EQ(img.w, kFrameW * kFrames);
    ASSERT_EQ(img.h, kFrameH);
    // Bulldozer's orange: red high, green middling, blue low.
    auto orange = [](const unsigned char* p) { return p[0] > 150 && p[1] > 60 && p[1] < 170 && p[2] < 80; };
    auto widthOfPaint = [&](int frame) {
        int lo = kFrameW, hi = -1;
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x)
                if (orange(img.At(frame * kFrameW + x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
        return hi >= lo ? hi - lo : 0;
    };
    const int robot = widthOfPaint(0), car = widthOfPaint(kFrames - 1);
    EXPECT_GT(robot, 10);
    EXPECT_GT(car, 2 * robot) << "robot " << robot << " px wide, car " << car;
}

struct CliCase {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
};

TEST(ScreenshotOptions, CommandLineTable) {
    for (const CliCase& c : std::vector<CliCase>{
             {{"--screenshot", "a.png", "--at", "1.5"}, ""},
             {{"--demo", "--window"}, ""},
             {{"--at", "1"}, "--at needs --screenshot"},
             {{"--screenshot", "a.png", "--at", "-1"}, "--at needs a number of seconds, not '-1'"},
             {{"--screenshot", "a.png", "--at", "x"}, "--at needs a number of seconds, not 'x'"},
             {{"--screenshot"}, "option --screenshot needs a value"},
             {{"--screenshot", "a.png", "--at", "5", "--seconds", "2"},
              "--at is after the end of the run (--seconds)"},
             {{"--window", "--headless"}, "--window and --headless exclude each other"},
             {{"--strip", "walk", "--screenshot", "a.png", "--character", "2"}, ""},
             {{"--strip", "fly", "--screenshot", "a.png"},
              "--strip needs walk, run, punch, hit, death, wallrun, wallwalk, transform or untransform, not 'fly'"},
             {{"--strip", "walk"}, "--strip needs --screenshot, and runs headless without --autoplay, --viewer, --demo or --record"},
             {{"--strip", "walk", "--screenshot", "a.png", "--demo"},
              "--strip needs --screenshot, and runs headless without --autoplay, --viewer, --demo or --record"},
             {{"--character", "1"}, "--character needs --autoplay or --strip"},
             {{"--strip", "walk", "--screenshot", "a.png", "--record", "r.replay"},
              "--strip needs --screenshot, and runs headless without --autoplay, --viewer, --demo or --record"},
         }) {
        app::ParseResult r = app::ParseCommandLine(c.args);
        EXPECT_EQ(r.error, c.error) << c.args.front();
    }
    app::ParseResult ok = app::ParseCommandLine({"--screenshot", "a.png", "--at", "1.5"});
    EXPECT_EQ(ok.options.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(ok.options.screenshotAt, 1.5);
}

}  // namespace
