// The draw path of the game changes no pixel. Each frame below is drawn twice through OpenGL at
// 1280 x 720 (Mesa's software renderer where there is no GPU): as the game draws it, culled
// against the view and instanced by mesh, and as it was drawn before either existed, with every
// renderer collected and every mesh its own draw call. The two images must match within a small
// tolerance; the frames come from the demo scene, story level 1 as the bot plays it (the opening
// view over the city, then the streets) and free roam with ten waves of enemies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "app/Autoplay.h"
#include "app/OffscreenGL.h"
#include "content/Content.h"
#include "content/DemoScene.h"
#include "content/FreeRoamCrowd.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/Scenes.h"
#include "game_flow/StoredSettings.h"
#include "tests/game_flow/GameFlowFixture.h"

// Mesa's software rasteriser keeps allocations the leak checker cannot see as reachable; they
// are not ours to report (the hook is only read in sanitizer builds).
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libLLVM\nleak:libgallium\n"; }

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kFrame = 1.0f / 60.0f;

struct Difference {
    double meanAbs = 0;    // mean over every channel of every pixel, in levels of 255
    double farShare = 0;   // share of pixels with a channel off by more than kFarLevels
    static constexpr int kFarLevels = 24;
};

std::ostream& operator<<(std::ostream& os, const Difference& d) {
    return os << "mean difference " << d.meanAbs << " levels, " << d.farShare * 100 << "% of pixels far off";
}

Difference Compare(const PixelImage& a, const PixelImage& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) {
        d.meanAbs = d.farShare = INFINITY;
        return d;
    }
    uint64_t sum = 0, far = 0;
    for (size_t p = 0; p < a.rgba.size(); p += 4) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) {
            int diff = std::abs(static_cast<int>(a.rgba[p + k]) - static_cast<int>(b.rgba[p + k]));
            sum += static_cast<uint64_t>(diff);
            worst = std::max(worst, diff);
        }
        far += worst > Difference::kFarLevels ? 1 : 0;
    }
    const double pixels = static_cast<double>(a.rgba.size() / 4);
    d.meanAbs = static_cast<double>(sum) / (pixels * 3);
    d.farShare = static_cast<double>(far) / pixels;
    return d;
}

class DrawPathPixelTest : public testing_support::GameFlowTest {
protected:
    void SetUp() override {
        std::string error;
        context_ = app::OffscreenGL::Shared(error);
        if (!context_) GTEST_SKIP() << "no OpenGL context: " << error;
        device_ = GLRenderDevice::Create(error, kW, kH);
        ASSERT_TRUE(device_) << error;
        Screen::SetSize(kW, kH);
        content::RegisterScenes();
    }
    void TearDown() override {
        device_.reset();
        SceneManager::SetBuildList({});
        Screen::Reset();
    }

    // Draws the active scene's current frame both ways and compares the pixels.
    void ExpectSamePixels(const std::string& what) {
        Scene& s = *SceneManager::GetActiveScene();
        RenderFrame frame;
        PixelImage fast, plain;
        Graphics::BuildFrame(s, kW, kH, frame);
        const size_t culled = static_cast<size_t>(frame.renderersCulled);
        device_->SetBatching(true);
        device_->Draw(frame);
        ASSERT_TRUE(device_->ReadPixels(fast));
        const int fastCalls = device_->lastDrawCalls();

        Graphics::Options everything;
        everything.cull = false;
        Graphics::BuildFrame(s, kW, kH, frame, everything);
        device_->SetBatching(false);
        device_->Draw(frame);
        ASSERT_TRUE(device_->ReadPixels(plain));
        const int plainCalls = device_->lastDrawCalls();

        const Difference d = Compare(fast, plain);
        EXPECT_LT(d.meanAbs, 0.05) << what << ": " << d;
        EXPECT_LT(d.farShare, 1e-4) << what << ": " << d;
        // Both ways drew something, and differently.
        EXPECT_GT(plainCalls, fastCalls) << what;
        ++compared_;
        culledSeen_ += culled;
    }

    app::OffscreenGL* context_ = nullptr;
    std::unique_ptr<GLRenderDevice> device_;
    int compared_ = 0;
    size_t culledSeen_ = 0;
};

TEST_F(DrawPathPixelTest, DemoScene) {
    SceneManager::LoadNow(content::kDemoSceneName, content::BuildDemoScene);
    for (int k = 0; k < 4; ++k) {
        Frames(15);  // the walker moves and the particles fly
        ExpectSamePixels("demo at frame " + std::to_string(15 * (k + 1)));
    }
    EXPECT_EQ(compared_, 4);
}

TEST_F(DrawPathPixelTest, StoryLevelOneAsTheBotPlaysIt) {
    SetMode(game::GameModes::Story);
    game::GameManager::Instance().CurrentLevel = 1;
    SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
    app::AutoplayChoice choice;
    std::ostream quiet(nullptr);
    app::Autoplay bot(input(), choice, quiet, [] {});
    int frames = 0;
    for (float at : {0.5f, 6.0f, 14.0f, 22.0f}) {
        for (; frames < static_cast<int>(at * 60); ++frames) {
            bot.Step(kFrame);
            engine_->Frame(kFrame);
        }
        ExpectSamePixels("story level 1 at " + std::to_string(at) + " s");
    }
    // The city is mostly out of view at street level: culling left things out.
    EXPECT_GT(culledSeen_, 0u);
}

TEST_F(DrawPathPixelTest, FreeRoamWithTenWaves) {
    SetMode(game::GameModes::FreeRoam);
    Scene& s = SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
    ASSERT_EQ(content::FillWithWaves(*engine_, s, 10), 100);
    input().SetAxis("Joystick Move Y", 1.0f);
    input().SetAxis("Joystick Move X", 0.3f);
    input().Hold("Sprint");
    for (int k = 0; k < 3; ++k) {
        Frames(60);
        ExpectSamePixels("free roam after " + std::to_string(k + 1) + " s");
    }
}

}  // namespace
