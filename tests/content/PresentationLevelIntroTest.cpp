// The level intro in the gameplay scene: story level 1's cut-scene, the typed instruction of
// every start and level 1's tutorial as that level's first task.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/Levels.h"
#include "content/PresentationLevelIntro.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game_flow/Tov_GameController.h"
#include "presentation/AutoType.h"
#include "presentation/GameTutorial.h"
#include "tests/content/GamePlayFixture.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

// Follows the start of a level from the first frame to the first objective by running scene time
// forward and looking at which objects are switched on. Story level 1 goes through the cut-scene,
// the typed instruction and the tutorial in that order, each step being reached only after the one
// before has ended or been clicked away. Other starts go straight to the typing, which must also
// carry on while the game is paused. The helpers look objects up by name at each call, and the
// fixture's log and audio records show what was reported and played.
class LevelIntroTest : public content_test::GamePlayTest {
protected:
    // Inactive objects are included because the tests also ask about things that are switched off,
    // such as the HUD during the cut-scene.
    SceneObject& Named(const char* name) { return *Ref<SceneObject>(scene().FindIncludingInactive(name)); }
    Text& Typed() { return *Ref<Text>(Named("InstructionText").GetComponent<Text>()); }
    // The search starts at the parent because names repeat: each tutorial message has its own
    // NextButton.
    Button& ButtonIn(SceneObject& parent, const char* name) {
        Transform* t = parent.transform().Find(name);
        return *Ref<Button>(t ? t->gameObject().GetComponent<Button>() : nullptr);
    }
    // Counts warnings as well as errors, so a start that merely complains fails too.
    int Problems() const { return log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning); }
};

TEST_F(LevelIntroTest, StoryLevelOneFliesOverTheCityThenTypesAndWalksTheTutorial) {
    Start(1);
    SceneObject& project = Named(content::kIntroProjectName);
    SceneObject& cut = Named(content::kCutSceneName);
    SceneObject& hud = Named("HUDCanvas");
    EXPECT_TRUE(cut.activeSelf());
    EXPECT_FALSE(project.activeSelf());
    EXPECT_FALSE(hud.activeInHierarchy()) << "the HUD waits for the cut-scene";
    Camera* flightCam = Named("CutSceneCamera").GetComponent<Camera>();
    ASSERT_NE(flightCam, nullptr);
    EXPECT_TRUE(flightCam->isActiveAndEnabled());
    // Position before the flight, kept as a value so the later distance is measured from the
    // starting point and not from the moving camera.
    const Vec3 from = flightCam->transform().position();

    RunFor(content::kCutSceneSoundDelay + 0.1f);
    EXPECT_EQ(audio().CountPlayed("CutSceneTheme"), 1);
    RunFor(4.0f);
    EXPECT_GT(Distance(flightCam->transform().position(), from), 10.0f) << "the camera flies";
    EXPECT_TRUE(Typed().text.empty()) << "nothing is typed behind the cut-scene";

    // The 4.6 seconds taken off are the time already run: the sound delay, 0.1 and 4.0, which fits
    // a delay of 0.5. The extra 0.1 lands just past the cut-scene's end, so a change to the delay
    // has to be carried over here.
    RunFor(content::kCutSceneSeconds - 4.6f + 0.1f);
    EXPECT_FALSE(cut.activeSelf());
    EXPECT_TRUE(project.activeSelf());
    EXPECT_TRUE(hud.activeInHierarchy());

    // The instruction types itself; OK closes the panel.
    Frames(3);
    const std::string instruction = content::StoryBriefings()[0];  // the gameplay scene types its levels' own briefings
    // Finding the typed text at position 0 means it is a beginning of the instruction, as "Clear"
    // is of "Clear the avenue". An empty text would pass as well, hence the next check.
    EXPECT_EQ(instruction.rfind(Typed().text, 0), 0u) << Typed().text;
    EXPECT_FALSE(Typed().text.empty());
    SceneObject& panel = Named(content::kInstructionPanelName);
    // This wait covers both the rest of the typing and the delay of the OK button, which is
    // clicked next.
    RunFor(AutoType::kOkDelay + 0.1f);
    EXPECT_EQ(Typed().text, instruction);
    ASSERT_TRUE(ButtonIn(panel, "OkButton").Click());
    EXPECT_FALSE(panel.activeSelf());

    // The tutorial is level 1's first task.
    Tov_GameController& c = Controller();
    EXPECT_EQ(c.PlayedLevel()->Objectives[0].FinishPoint.Get(), &Named(content::kTutorialName));
    // Objectives counts down as tasks are finished: 3 here, and 2 once the tutorial has been
    // walked through.
    EXPECT_EQ(GameManager::Instance().Objectives, 3);
    EXPECT_EQ(c.Game_Elements.InstructionText->text, "Finish the tutorial");
    const size_t count = content::TutorialMessages().size();
    for (size_t n = 1; n <= count; ++n) {
        SceneObject& msg = Named(("TutorialMessage" + std::to_string(n)).c_str());
        ASSERT_TRUE(msg.activeInHierarchy()) << n;
        EXPECT_TRUE(Named("TutorialPanel").activeInHierarchy());
        ASSERT_TRUE(ButtonIn(msg, "NextButton").Click());
        EXPECT_FALSE(msg.activeSelf());
        // The next message appears only after this delay, so the following round would find it
        // inactive without the wait. After the last message the same wait comes before the
        // objective counts are checked.
        RunFor(GameTutorial::kNextMessageDelay + 0.1f);
    }
    EXPECT_EQ(GameManager::Instance().Objectives, 2);
    EXPECT_EQ(c.FinishCount, 2);
    EXPECT_EQ(c.Game_Elements.InstructionText->text, c.PlayedLevel()->Objectives[1].Instruction);
    EXPECT_TRUE(c.PlayedLevel()->Objectives[1].FinishPoint->activeSelf());
    EXPECT_EQ(Problems(), 0);
}

TEST_F(LevelIntroTest, OtherStartsRevealAtOnceAndTypeTheirOwnInstruction) {
    struct Case {
        int level;
        GameModes mode;
        std::string expected;
    };
    // Levels count from 1 and briefings from 0, so level 2 expects entry 1 and level 6 entry 5.
    const Case cases[] = {
        {2, GameModes::Story, content::StoryBriefings()[1]},
        {6, GameModes::Story, content::StoryBriefings()[5]},
        {1, GameModes::FreeRoam, AutoType::kFreeRoamMessage},
    };
    for (const Case& k : cases) {
        // Sounds and log entries are counted per case; without clearing, a problem in one start
        // would also be blamed on those after it.
        NewProcess();
        log_.Clear();
        audio().Clear();
        Start(k.level, k.mode);
        EXPECT_TRUE(Named(content::kIntroProjectName).activeSelf());
        EXPECT_FALSE(Named(content::kCutSceneName).activeSelf());
        EXPECT_EQ(scene().FindIncludingInactive(content::kTutorialName), nullptr) << "only level 1 has it";
        // Each pause ends on a whole frame, so a letter takes a little longer than its pause.
        RunFor(static_cast<float>(k.expected.size()) * 2.0f * content::kInstructionLetterPause);
        // The wait allowed two pauses per letter, so a 100-letter text had 200 pauses to finish
        // and must now match in full, not just as a beginning.
        EXPECT_EQ(Typed().text, k.expected);
        EXPECT_EQ(audio().CountPlayed("CutSceneTheme"), 0);
        EXPECT_EQ(Problems(), 0) << k.level;
    }
}

TEST_F(LevelIntroTest, TypingGoesOnWhileThePauseMenuHoldsTheGame) {
    Start(3);
    Frames(1);
    SceneObject& hud = Named("HUDCanvas");
    ASSERT_TRUE(ButtonIn(hud, "PauseButton").Click());
    // Confirms the game really is held; otherwise the typing below would prove nothing about the
    // pause.
    ASSERT_FLOAT_EQ(Time::timeScale(), 0.0f);
    const size_t before = Typed().text.size();
    RunFor(1.0f);
    // More than ten further letters must appear within the second at time scale zero, so the
    // typing cannot depend on scaled time: with 5 letters before, at least 16 are needed.
    EXPECT_GT(Typed().text.size(), before + 10);
    RunFor(AutoType::kOkDelay);
    // The OK button's delay has to run during the pause too, or the player would be left with a
    // typed panel and no button.
    EXPECT_TRUE(Named("OkButton").activeSelf());
}

}  // namespace
