// The real program draws the "progress is not saved" strip: a frame of the main menu, rendered
// headless, with an unreadable progress file and with the data folder held by another copy.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stb_image.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/DataFolderLock.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameProgram.h"

namespace fs = std::filesystem;

namespace {

// Where the strip sits on a 1280x720 frame: bottom centre, clear of the menu's buttons.
constexpr int kStripX = 260, kStripY = 708;  // inside its edge, where no text runs

// The colour at the strip's place in a frame of the main menu; `prepare` sets the data folder up.
std::vector<int> StripColour(const std::function<void(const std::string& data)>& prepare) {
    testing_support::TempDir data, out;
    prepare(data.path());
    const std::string shot = out.path() + "/menu.png";
    testing_support::GameRun run;
    run.args = {"--headless", "--data-dir", data.path(), "--scene", "MainMenu", "--screenshot", shot, "--at", "0.5"};
    run.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    run.setEnv = {{"SDL_AUDIODRIVER", "dummy"}, {"GEARSHIFT_CONFIG_DIR", out.path()}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    run.stdoutPath = run.stderrPath = "/dev/null";
    EXPECT_EQ(testing_support::RunGameProgram(run), 0);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    if (!px || w != 1280 || h != 720) {
        ADD_FAILURE() << "no 1280x720 frame";
        if (px) stbi_image_free(px);
        return {0, 0, 0};
    }
    const unsigned char* p = px + (static_cast<size_t>(kStripY) * w + kStripX) * 4;
    std::vector<int> rgb{p[0], p[1], p[2]};
    stbi_image_free(px);
    return rgb;
}
bool Red(const std::vector<int>& c) { return c[0] > 70 && c[0] > 3 * c[1] && c[0] > 3 * c[2]; }

TEST(ProgressNoticeShot, TheStripIsDrawnOnlyWhenTheRunDoesNotSave) {
    const std::vector<int> saving = StripColour([](const std::string&) {});
    EXPECT_FALSE(Red(saving)) << saving[0] << "," << saving[1] << "," << saving[2];

    const std::vector<int> unreadable = StripColour([](const std::string& data) {
        ASSERT_EQ(::symlink("SavedGame.json", (data + "/SavedGame.json").c_str()), 0);
    });
    EXPECT_TRUE(Red(unreadable)) << unreadable[0] << "," << unreadable[1] << "," << unreadable[2];

    int holder = -1;
    const std::vector<int> secondCopy = StripColour([&holder](const std::string& data) {
        holder = ::open((data + "/" + engine::DataFolderLock::kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    });
    EXPECT_TRUE(Red(secondCopy)) << secondCopy[0] << "," << secondCopy[1] << "," << secondCopy[2];
    if (holder >= 0) ::close(holder);
}

}  // namespace
