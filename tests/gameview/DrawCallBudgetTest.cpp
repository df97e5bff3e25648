// The gameplay view fits a phone's draw-call budget: at most 150 calls a frame in story level 1
// and with a hundred enemies about, at most 300 with a thousand, counted by the recording device
// (the calls the OpenGL device makes for the same frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "app/Autoplay.h"
#include "content/Content.h"
#include "content/FreeRoamCrowd.h"
#include "engine/render/Graphics.h"
#include "engine/render/RecordingRenderDevice.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/Scenes.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kFrame = 1.0f / 60.0f;

class DrawCallBudgetTest : public testing_support::GameFlowTest {
protected:
    void SetUp() override {
        Screen::SetSize(kW, kH);
        content::RegisterScenes();
    }
    void TearDown() override {
        SceneManager::SetBuildList({});
        Screen::Reset();
    }
    // The draw calls of the active scene's frame now.
    int Calls() {
        Graphics::BuildFrame(*SceneManager::GetActiveScene(), kW, kH, frame_);
        device_.Draw(frame_);
        return device_.totals().drawCalls;
    }
    RenderFrame frame_;
    RecordingRenderDevice device_;
};

TEST_F(DrawCallBudgetTest, StoryLevelOneAsTheBotPlaysIt) {
    SetMode(game::GameModes::Story);
    game::GameManager::Instance().CurrentLevel = 1;
    SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
    app::AutoplayChoice choice;
    std::ostream quiet(nullptr);
    app::Autoplay bot(input(), choice, quiet, [] {});
    int most = 0;
    for (int frame = 1; frame <= 25 * 60; ++frame) {
        bot.Step(kFrame);
        engine_->Frame(kFrame);
        if (frame % 30 == 0) most = std::max(most, Calls());
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 150);
}

TEST_F(DrawCallBudgetTest, FreeRoamWithAHundredAndAThousandEnemies) {
    SetMode(game::GameModes::FreeRoam);
    struct Case {
        int waves;
        int budget;
    };
    for (Case c : {Case{10, 150}, Case{100, 300}}) {
        Scene& s = SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
        ASSERT_EQ(content::FillWithWaves(*engine_, s, c.waves), c.waves * 10);
        input().SetAxis("Joystick Move Y", 1.0f);
        input().SetAxis("Joystick Move X", 0.3f);
        input().Hold("Sprint");
        int most = 0;
        for (int k = 0; k < 4; ++k) {
            Frames(30);
            most = std::max(most, Calls());
        }
        EXPECT_LE(most, c.budget) << c.waves << " waves";
        input().ReleaseAll();
    }
}

}  // namespace
