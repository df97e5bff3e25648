// The gameplay HUD as one layout: at 1280x720 and at other window sizes every element stays on
// screen, the main ones do not cover each other, and the controls take clicks where drawn.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/Hud.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game_flow/Tov_GameController.h"
#include "hero/Manager.h"
#include "tests/content/GamePlayFixture.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace engine;
using namespace game;

namespace {

// Plays the gameplay scene headless and judges the HUD by what the player would see and click.
// Each test begins with Start, which fixes story mode and leaves only the level to choose, then
// runs frames before it reads anything. The layout test measures through RectOf and compares
// through Overlap, while the other tests follow a reward text into the result panel and the Escape
// key into the pause menu.
class HudTest : public content_test::GamePlayTest {
protected:
    // The window size is global and the layout test leaves it at 1024x768, so it is put back here
    // for the next test.
    void TearDown() override {
        GamePlayTest::TearDown();
        Screen::Reset();
    }
    void Start(int level) { GamePlayTest::Start(level, GameModes::Story, 2); }
    // Gives nullopt both when no such object is found and when it has no UIRect, so the one
    // ASSERT_TRUE in the layout test covers both cases.
    std::optional<Rect> RectOf(const char* name) {
        SceneObject* o = scene().Find(name);
        UIRect* r = o ? o->GetComponent<UIRect>() : nullptr;
        return r ? UIEventSystem::ScreenRect(*r) : std::nullopt;
    }
    // The comparisons are strict, so rectangles that only share an edge do not overlap. With a
    // from x 0 to 10 and b starting at x 10, the test 10 < 0 + 10 is false.
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
};

TEST_F(HudTest, ElementsStayOnScreenApartAndClickableAtEveryWindowSize) {
    Start(2);  // a timed level: the countdown shows too
    // Let the briefing panel go, as a player would.
    RunFor(6.0f);
    if (SceneObject* ok = scene().Find("OkButton")) ok->GetComponent<Button>()->Click();
    Frames(1);
    const char* hudItems[] = {"HealthBarFrame", "ObjectiveText", "Timer", "KillCounter", content::hud::kPauseButton,
                              "Minimap", content::hud::kTransformButton, "AimButton", content::hud::kKeyHints};
    const char* buttons[] = {content::hud::kPauseButton, content::hud::kTransformButton, "AimButton"};
    const std::pair<int, int> sizes[] = {{1280, 720}, {800, 600}, {1920, 1080}, {2560, 1080}, {1024, 768}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        Frames(1);
        std::vector<std::pair<std::string, Rect>> shown;
        for (const char* name : hudItems) {
            std::optional<Rect> r = RectOf(name);
            ASSERT_TRUE(r) << name << " is not shown";
            // Half a pixel of slack on each side allows for rounding when the layout is scaled: at
            // 800 wide a right edge of 800.4 passes and 800.6 fails.
            EXPECT_GE(r->x, -0.5f) << name;
            EXPECT_GE(r->y, -0.5f) << name;
            EXPECT_LE(r->x + r->width, w + 0.5f) << name;
            EXPECT_LE(r->y + r->height, h + 0.5f) << name;
            // Only elements already visited are in the list, so each pair is compared once and
            // nothing is compared with itself.
            for (const auto& [other, o] : shown) EXPECT_FALSE(Overlap(*r, o)) << name << " covers " << other;
            shown.emplace_back(name, *r);
        }
        for (const char* name : buttons) {
            Button* b = scene().Find(name)->GetComponent<Button>();
            std::optional<Vec2> at = UIEventSystem::ScreenCenter(*b);
            ASSERT_TRUE(at) << name;
            EXPECT_EQ(UIEventSystem::ButtonAt(scene(), *at), b) << name << " is covered";
        }
    }
}

TEST_F(HudTest, TheLastLevelsResultPanelShowsTheRewardToo) {
    Start(6);
    Manager& m = *Manager::Instance;
    ASSERT_TRUE(m.CoinsTextOnlevelComplete);
    m.CoinsTextOnlevelComplete->text = "600";  // what the kill target's reward writes
    Frames(1);
    SceneObject* final = scene().FindIncludingInactive("FinalComplete");
    ASSERT_NE(final, nullptr);
    Transform* coins = final->transform().Find("RewardCoins");
    ASSERT_NE(coins, nullptr);
    final->SetActive(true);
    Frames(1);
    EXPECT_EQ(coins->gameObject().GetComponent<Text>()->text, "600");
}

TEST_F(HudTest, EscapeOpensAndClosesThePauseMenu) {
    Start(3);
    Tov_GameController& c = *scene().FindWithTag("GameController")->GetComponent<Tov_GameController>();
    input().PressKey(KeyCode::Escape);
    // The second Escape arrives while the time scale is 0, so the key has to be read even though
    // game time stands still.
    Frames(2);
    EXPECT_TRUE(c.Game_Elements.PauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    input().PressKey(KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(c.Game_Elements.PauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
