// The gameplay scene's panels played as a person plays them: clicks where the buttons are drawn
// and the escape key. The pause menu's panels open over it and give it back; a result panel
// keeps its slow motion whatever keys are pressed.
#include <gtest/gtest.h>

#include "combat/HealthManager.h"
#include "content/Content.h"
#include "content/LossReasonText.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game_flow/GameManager.h"
#include "game_flow/Tov_GameController.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

class GamePlayPanelsTest : public content_test::GamePlayTest {
protected:
    int Problems() const { return log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning); }
    Game_Dialogues& Ui() { return Controller().Game_Elements; }
    bool Shown(const Ref<SceneObject>& panel) { return panel && panel->activeInHierarchy(); }
    void Escape() {
        input().PressKey(KeyCode::Escape);
        Frames(2);
    }
    void OpenPause() {
        Start(2);
        ClickOn("PauseButton");
        ASSERT_TRUE(Shown(Ui().PauseMenu));
        ASSERT_FLOAT_EQ(Time::timeScale(), 0.0f);
    }
};

TEST_F(GamePlayPanelsTest, HelpOpensOverThePauseMenuAndClosesBackToIt) {
    OpenPause();
    ClickOn("HelpButton", Ui().PauseMenu.Get());
    ASSERT_TRUE(Shown(Ui().HelpScreen));
    // Its Close is on top where it is drawn: closing Help neither leaves the level nor resumes.
    ClickOn("CloseButton", Ui().HelpScreen.Get());
    EXPECT_EQ(scene().name(), "GamePlay");
    EXPECT_FALSE(Shown(Ui().HelpScreen));
    EXPECT_TRUE(Shown(Ui().PauseMenu));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);

    // Escape closes Help first, then resumes from the pause menu.
    ClickOn("HelpButton", Ui().PauseMenu.Get());
    Escape();
    EXPECT_FALSE(Shown(Ui().HelpScreen));
    EXPECT_TRUE(Shown(Ui().PauseMenu));
    Escape();
    EXPECT_FALSE(Shown(Ui().PauseMenu));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(GamePlayPanelsTest, ExitLevelAsksAndItsAnswersCanBeClicked) {
    OpenPause();
    ClickOn("ExitButton", Ui().PauseMenu.Get());
    ASSERT_TRUE(Shown(Ui().GameExit));
    ClickOn("StayButton", Ui().GameExit.Get());
    EXPECT_FALSE(Shown(Ui().GameExit));
    EXPECT_TRUE(Shown(Ui().PauseMenu)) << "staying goes back to the pause menu";
    ClickOn("ExitButton", Ui().PauseMenu.Get());
    ClickOn("LeaveButton", Ui().GameExit.Get());
    EXPECT_EQ(scene().name(), "MainMenu");
}

TEST_F(GamePlayPanelsTest, ThePauseMenuOffersRetry) {
    OpenPause();
    const Scene* before = &scene();
    ClickOn("RetryButton", Ui().PauseMenu.Get());
    EXPECT_EQ(scene().name(), "GamePlay");
    EXPECT_NE(&scene(), before) << "the level starts again";
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
}

// Escape over a result panel neither pauses nor resumes the game behind it.
TEST_F(GamePlayPanelsTest, EscapeLeavesAResultPanelAlone) {
    struct Case {
        const char* name;
        bool win;
    };
    for (Case c : {Case{"loss", false}, Case{"win", true}}) {
        SCOPED_TRACE(c.name);
        Start(2);
        if (c.win)
            while (GameManager::Instance().Objectives > 0) GameManager::Instance().TaskComplete();
        else
            GameManager::Instance().GameLoose(0);
        RunFor(Controller().GameLooseDelay + 0.5f);
        const Ref<SceneObject>& panel = c.win ? Ui().LevelComplete : Ui().LevelFailed;
        ASSERT_TRUE(Shown(panel));
        ASSERT_FLOAT_EQ(Time::timeScale(), Tov_GameController::kSlowMotionScale);
        for (int press = 0; press < 2; ++press) {
            Escape();
            EXPECT_FALSE(Shown(Ui().PauseMenu));
            EXPECT_TRUE(Shown(panel));
            EXPECT_FLOAT_EQ(Time::timeScale(), Tov_GameController::kSlowMotionScale);
        }
        if (Button* pause = ShownButton("PauseButton")) {
            EXPECT_NE(UIEventSystem::ButtonAt(scene(), *UIEventSystem::ScreenCenter(*pause)), pause)
                << "the panel covers the pause button";
        }
    }
}

// Free roam and untimed levels have no clock to run out; a timed level says which it was.
TEST_F(GamePlayPanelsTest, TheLossReasonFitsTheModeAndTheLevel) {
    struct Case {
        const char* name;
        GameModes mode;
        int level;
        bool timeRunsOut;
        const char* reason;
    };
    for (Case c : {Case{"free roam", GameModes::FreeRoam, 1, false, content::kDestroyedReason},
                   Case{"untimed level", GameModes::Story, 4, false, content::kDestroyedReason},
                   Case{"timed level, destroyed", GameModes::Story, 2, false, content::kDestroyedReason},
                   Case{"timed level, out of time", GameModes::Story, 2, true, content::kTimeUpReason}}) {
        SCOPED_TRACE(c.name);
        GameManager::Instance() = GameManager();
        Start(c.level, c.mode, 2);
        input().Press("Jump");  // the player takes over from the briefing
        Frames(1);
        if (c.timeRunsOut)
            Controller().LevelTime = 2.0f;
        else
            HealthManager::Instance->TakeDamage(HealthManager::MaxHealth() + 1.0f);
        RunFor(Controller().GameLooseDelay + 3.0f);
        ASSERT_TRUE(Shown(Ui().LevelFailed));
        ASSERT_TRUE(Shown(Ui().ReasonObject));
        EXPECT_EQ(Ui().GameOverText->text, c.reason);
    }
}

}  // namespace
