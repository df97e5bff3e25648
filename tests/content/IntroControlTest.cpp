// A level's start as the player meets it, at 60 frames a second: the fly-over, the typed
// briefing and the tutorial can be skipped, nothing hurts the hero and the clock stands still
// until the player takes over, free roam's waves come in from out of reach, and a retry goes
// straight into the level.
#include <gtest/gtest.h>

#include "combat/HealthManager.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"
#include "content/PresentationLevelIntro.h"
#include "enemies/AIBehaviour.h"
#include "enemies/FieldOfView.h"
#include "enemies/SpwanerAi.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game_flow/PlayControl.h"
#include "game_flow/Tov_GameController.h"
#include "hero/Manager.h"
#include "presentation/AutoType.h"
#include "presentation/CutScenePlay.h"
#include "presentation/GameTutorial.h"
#include "presentation/IntroGate.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

class IntroControlTest : public content_test::GamePlayTest {
protected:
    SceneObject& Named(const char* name) { return *Ref<SceneObject>(scene().FindIncludingInactive(name)); }
    IntroGate& Gate() { return *Ref<IntroGate>(scene().FindObjectOfType<IntroGate>()); }
    bool Shown(const char* name) {
        const SceneObject* o = scene().FindIncludingInactive(name);
        return o && o->activeInHierarchy();
    }
    bool CutScenePlays() { return scene().FindObjectOfType<CutScenePlay>(true)->Playing(); }
    const std::string& Typed() { return Named("InstructionText").GetComponent<Text>()->text; }
    Button& ButtonIn(SceneObject& parent, const char* name) {
        Transform* t = parent.transform().Find(name);
        return *Ref<Button>(t ? t->gameObject().GetComponent<Button>() : nullptr);
    }
    // Enemies that have the hero as their target now.
    int Hunting() {
        int n = 0;
        for (FieldOfView* v : scene().FindObjectsOfType<FieldOfView>()) n += v->Target.Get() != nullptr;
        for (AIBehaviour* a : scene().FindObjectsOfType<AIBehaviour>()) n += a->_targetLook.Target.Get() != nullptr;
        return n;
    }
    int Problems() const { return log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning); }
};

// Free roam left alone with its briefing up: the first wave comes in from out of reach and,
// while the player has not taken over, targets no one and hurts no one. Once the player takes
// over, the enemies find the hero.
TEST_F(IntroControlTest, FreeRoamHurtsNoOneWhileItsBriefingWaitsAndItsWaveComesFromOutOfReach) {
    Start(1, GameModes::FreeRoam, 2);
    // Every point the first wave was placed on lies beyond the clear distance.
    const Vec3 hero = Manager::Instance->PlayerRobot->transform().position();
    SpwanerAi& spawner = *scene().FindObjectOfType<SpwanerAi>();
    Transform& points = spawner.SpawmPointsParenet->transform();
    int placed = 0;
    for (int k = 0; k < points.childCount(); ++k) {
        if (spawner.SpwanedArray[static_cast<size_t>(k)] == 0) continue;
        ++placed;
        Vec3 d = points.GetChild(k)->position() - hero;
        d.y = 0;
        EXPECT_GE(d.Magnitude(), content::kWaveClearDistance) << "an enemy appeared at the hero's elbow";
    }
    EXPECT_EQ(placed, SpwanerAi::kWaveSize);
    ASSERT_FALSE(Gate().Open());
    float at = 0.0f;
    for (float t : {5.0f, 10.0f, 15.0f, 20.0f, 30.0f}) {
        RunFor(t - at);
        at = t;
        EXPECT_EQ(HealthManager::Instance->Health, HealthManager::kFreeRoamMaxHealth) << "hurt at " << t << " s";
        EXPECT_EQ(Hunting(), 0) << "hunted at " << t << " s";
    }
    EXPECT_TRUE(PlayControl::Held(scene()));

    input().Press("Jump");
    Frames(2);
    EXPECT_TRUE(Gate().Open());
    EXPECT_FALSE(Shown(content::kInstructionPanelName)) << "acting closes the briefing";
    EXPECT_FALSE(PlayControl::Held(scene()));
    int hunting = 0;
    for (int f = 0; f < 60 * 60 && hunting == 0; ++f) {
        Frames(1);
        hunting = Hunting();
    }
    EXPECT_GT(hunting, 0) << "the wave never came for the hero";
}

// Level 2's 3:30 stands at 03:29 (its first tick) while the briefing waits, then runs.
TEST_F(IntroControlTest, TheLevelClockStandsStillUntilThePlayerTakesOver) {
    Start(2);
    Tov_GameController& c = Controller();
    ASSERT_TRUE(c.PlayedLevel()->isTimeBased);
    const float limit = static_cast<float>(c.PlayedLevel()->Minutes * 60 + c.PlayedLevel()->Seconds);
    RunFor(20.0f);
    EXPECT_EQ(c.LevelTime, limit - 1.0f);
    EXPECT_EQ(c.Game_Elements.Timer_txt->text, "03:29");
    input().Press("Fire2");  // a punch: the player has taken over
    Frames(1);
    RunFor(10.05f);
    EXPECT_EQ(c.LevelTime, limit - 11.0f);
    EXPECT_EQ(c.Game_Elements.Timer_txt->text, "03:19");
    EXPECT_EQ(Problems(), 0);
}

// Any key ends level 1's fly-over at once, another shows the whole briefing with its OK, and the
// tutorial is left by Tab or by its Skip button: the thugs are the task.
TEST_F(IntroControlTest, KeysSkipTheFlyOverAndTheTypingAndTheTutorialIsLeftByTabOrItsButton) {
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "Skip button" : "Tab");
        NewProcess();
        audio().Clear();
        Start(1);
        Frames(10);
        ASSERT_TRUE(CutScenePlays());
        EXPECT_FALSE(Gate().Open());
        input().PressKey(KeyCode::E);
        Frames(2);
        EXPECT_FALSE(CutScenePlays());
        EXPECT_TRUE(Shown(content::kIntroProjectName));
        EXPECT_FALSE(Shown(content::kCutSceneName));
        EXPECT_FALSE(Gate().Open()) << "the briefing is still to read";

        Frames(3);
        const std::string briefing = content::StoryBriefings()[0];
        ASSERT_LT(Typed().size(), briefing.size()) << "typed already";
        input().PressKey(KeyCode::K);
        Frames(1);
        EXPECT_EQ(Typed(), briefing);
        SceneObject& panel = Named(content::kInstructionPanelName);
        ASSERT_TRUE(ButtonIn(panel, "OkButton").gameObject().activeInHierarchy()) << "no OK with the whole text";
        ASSERT_TRUE(ButtonIn(panel, "OkButton").Click());
        Frames(1);
        EXPECT_TRUE(Gate().Open());

        Tov_GameController& c = Controller();
        ASSERT_EQ(c.Game_Elements.InstructionText->text, "Finish the tutorial");
        ASSERT_TRUE(Shown("TutorialMessage1"));
        if (byButton) {
            SceneObject& tutorialPanel = Named("TutorialPanel");
            ASSERT_TRUE(ButtonIn(tutorialPanel, content::kTutorialSkipName).Click());
        } else {
            input().PressKey(KeyCode::Tab);
        }
        Frames(2);
        EXPECT_FALSE(Shown("TutorialMessage1"));
        EXPECT_FALSE(Shown("TutorialPanel"));
        EXPECT_EQ(GameManager::Instance().Objectives, 2);
        EXPECT_EQ(c.Game_Elements.InstructionText->text, c.PlayedLevel()->Objectives[1].Instruction);
        // Nothing of the walk comes back later.
        RunFor(GameTutorial::kNextMessageDelay + 1.0f);
        EXPECT_FALSE(Shown("TutorialMessage2"));
        EXPECT_EQ(GameManager::Instance().Objectives, 2);
        EXPECT_EQ(Problems(), 0);
    }
}

// A retry after a loss goes straight into the level: no fly-over, no briefing, no tutorial; the
// next start of the level from the menus has its intro again.
TEST_F(IntroControlTest, ARetryGoesStraightIntoTheLevelAndOnlyOnce) {
    Start(1);
    Frames(10);
    input().PressKey(KeyCode::Space);
    Frames(2);
    input().Press("Jump");
    Frames(2);
    HealthManager::Instance->TakeDamage(HealthManager::MaxHealth());
    RunFor(Controller().GameLooseDelay + 0.5f);
    ASSERT_TRUE(Controller().Game_Elements.LevelFailed->activeInHierarchy());
    ASSERT_TRUE(ButtonIn(*Controller().Game_Elements.LevelFailed.Get(), "RetryButton").Click());
    audio().Clear();
    Frames(3);
    ASSERT_EQ(scene().name(), "GamePlay");
    EXPECT_FALSE(CutScenePlays());
    EXPECT_FALSE(Shown(content::kCutSceneName));
    EXPECT_FALSE(Shown(content::kInstructionPanelName));
    EXPECT_FALSE(Shown("TutorialPanel"));
    EXPECT_TRUE(Gate().Open());
    EXPECT_EQ(GameManager::Instance().Objectives, 2) << "the tutorial came back";
    EXPECT_EQ(Controller().Game_Elements.InstructionText->text, Controller().PlayedLevel()->Objectives[1].Instruction);
    RunFor(1.0f);
    EXPECT_EQ(audio().CountPlayed("CutSceneTheme"), 0);

    // Back from the menus: a fresh start.
    GameManager::Instance().GameStatus.reset();
    SceneManager::LoadNow(static_cast<int>(Scenes::GamePlay));
    Frames(2);
    EXPECT_TRUE(CutScenePlays());
    EXPECT_FALSE(Gate().Open());
}

}  // namespace
