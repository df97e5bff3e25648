// The pause menu's "Save Replay" button: clicked where it is drawn it asks the window to save,
// and its label follows the save; where nothing keeps the run it says so.
#include <gtest/gtest.h>

#include <optional>

#include "content/ReplaySaveButton.h"
#include "engine/input/Input.h"
#include "engine/replay/ReplayKeeping.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "game_flow/Tov_GameController.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

class ReplaySaveButtonTest : public content_test::GamePlayTest {
protected:
    void TearDown() override {
        ReplayKeeping::SetAvailable(false);
        GamePlayTest::TearDown();
    }
    // Opens the pause menu with Escape, as a player does.
    void OpenPauseMenu() {
        input().PressKey(KeyCode::Escape);
        Frames(2);
        ASSERT_TRUE(Controller().Game_Elements.PauseMenu->activeSelf());
    }
    Button& SaveButton() { return *scene().Find(content::kSaveReplayButton)->GetComponent<Button>(); }
    std::string Label() {
        return scene().Find(std::string(content::kSaveReplayButton) + "Label")->GetComponent<Text>()->text;
    }
    // A click at the button's centre, delivered by the scene's UI as the mouse's would be.
    void ClickSave() {
        std::optional<Vec2> at = UIEventSystem::ScreenCenter(SaveButton());
        ASSERT_TRUE(at);
        ASSERT_EQ(UIEventSystem::ButtonAt(scene(), *at), &SaveButton()) << "another element covers it";
        input().Click(*at);
        Frames(1);
    }
};

TEST_F(ReplaySaveButtonTest, AsksTheWindowToSaveAndTellsHowItWent) {
    Start(3);
    ReplayKeeping::SetAvailable(true);
    ASSERT_NO_FATAL_FAILURE(OpenPauseMenu());
    Frames(1);
    EXPECT_EQ(Label(), "Save Replay");
    ASSERT_NO_FATAL_FAILURE(ClickSave());
    EXPECT_EQ(ReplayKeeping::state(), ReplayKeeping::State::Requested);
    Frames(1);
    EXPECT_EQ(Label(), "Saving...");
    // The window takes the request after the frame and reports.
    ASSERT_TRUE(ReplayKeeping::TakeRequest());
    EXPECT_FALSE(ReplayKeeping::TakeRequest()) << "one save per request";
    ReplayKeeping::Report(true, "/somewhere/replay.gsreplay");
    Frames(1);
    EXPECT_EQ(Label(), "Replay Saved");

    ClickSave();
    ASSERT_TRUE(ReplayKeeping::TakeRequest());
    ReplayKeeping::Report(false, "disk full");
    Frames(1);
    EXPECT_EQ(Label(), "Not Saved");

    // Opened again, the menu offers a new save.
    input().PressKey(KeyCode::Escape);
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(OpenPauseMenu());
    Frames(1);
    EXPECT_EQ(Label(), "Save Replay");
}

TEST_F(ReplaySaveButtonTest, WhereNothingKeepsTheRunItSaysSo) {
    Start(3);
    ReplayKeeping::SetAvailable(false);
    ASSERT_NO_FATAL_FAILURE(OpenPauseMenu());
    ClickSave();
    Frames(1);
    EXPECT_EQ(ReplayKeeping::state(), ReplayKeeping::State::Unavailable);
    EXPECT_FALSE(ReplayKeeping::TakeRequest());
    EXPECT_EQ(Label(), "Window Only");
    EXPECT_TRUE(Controller().Game_Elements.PauseMenu->activeSelf()) << "the menu stays";
}

}  // namespace
