// The opening cut-scene, the typed instruction and the tutorial walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Text.h"
#include "game_flow/GameManager.h"
#include "presentation/AutoType.h"
#include "presentation/CutScenePlay.h"
#include "presentation/GameTutorial.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using game::AutoType;
using game::CutScenePlay;
using game::GameManager;
using game::GameTutorial;
using testing_support::EngineTest;

namespace {

class PresentationTest : public EngineTest {
protected:
    // Mode 1 is the story and mode 0 is free roam. Call this before Build, because components may
    // read both values while the scene is being made.
    void Play(int mode, int level) {
        Settings::SetInt("Mode", mode);
        GameManager::Instance().CurrentLevel = level;
    }
    // GameManager is a single instance shared by the tests in this process. Resetting it in the
    // destructor also works when a fatal assertion ends a test early.
    ~PresentationTest() override {
        GameManager::Instance().CurrentLevel = 1;
        GameManager::Instance().Objectives = 0;
    }
};

// --- Cut-scene ---

class CutSceneTest : public PresentationTest {
protected:
    SceneObject* cut = nullptr;
    SceneObject* project = nullptr;
    AudioSource* source = nullptr;
    CutScenePlay* play = nullptr;

    void Build(bool withCutScene = true) {
        // The fields are filled in inside this callback because Awake runs before MakeScene
        // returns; the tests check its results without running a frame.
        MakeScene([&](Scene& s) {
            cut = s.CreateObject("CutScene");
            cut->SetActive(false);
            project = s.CreateObject("Project");
            project->SetActive(false);
            SceneObject* sound = s.CreateObject("CutSceneSound");
            source = &sound->AddComponent<AudioSource>();
            // With this off, a recorded "Flight" can only come from CutScenePlay starting the
            // source.
            source->playOnAwake = false;
            source->clip = clips::Tone("Flight", 220.0f, 1.0f);
            SceneObject* holder = s.CreateObject("CutScenePlay");
            play = &holder->AddComponent<CutScenePlay>();
            if (withCutScene) play->CuTscene = cut;
            play->Project = project;
            play->Wait = 2.0f;
            play->Source = source;
            play->SoundWait = 0.5f;
        });
    }
};

// The cut-scene object is shown during Awake, the sound follows after SoundWait (0.5 s), and after
// Wait (2 s) the cut-scene gives way to the level. The checks sit just before and just after each
// of these times: 0.45 and 0.55 s, then 1.9 and 2.05 s.
TEST_F(CutSceneTest, StoryLevelOnePlaysTheCutSceneThenRevealsTheLevel) {
    Play(1, 1);
    // Stands for a pause left over from an earlier scene, which Awake has to lift.
    Time::SetTimeScale(0.0f);
    Build();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(cut->activeSelf());
    EXPECT_FALSE(project->activeSelf());

    RunFor(0.45f);
    EXPECT_EQ(audio().CountPlayed("Flight"), 0);
    RunFor(0.1f);
    EXPECT_EQ(audio().CountPlayed("Flight"), 1);

    RunFor(1.35f);  // 1.9 s in
    EXPECT_TRUE(cut->activeSelf());
    EXPECT_FALSE(project->activeSelf());
    RunFor(0.15f);
    EXPECT_FALSE(cut->activeSelf());
    EXPECT_TRUE(project->activeSelf());
    EXPECT_EQ(audio().CountPlayed("Flight"), 1);
}

TEST_F(CutSceneTest, EveryOtherStartRevealsAtOnceWithoutCutSceneOrSound) {
    struct Case {
        int mode, level;
    };
    // The cut-scene needs both mode 1 and level 1: the first case breaks only the level, the
    // second only the mode. Mode 7 shows that an unknown mode is not taken for the story.
    for (Case c : {Case{1, 2}, Case{0, 1}, Case{0, 3}, Case{7, 1}}) {
        Play(c.mode, c.level);
        audio().Clear();
        Build();
        EXPECT_TRUE(project->activeSelf()) << c.mode << "/" << c.level;
        EXPECT_FALSE(cut->activeSelf());
        // Runs past both waits, so a cut-scene or sound that merely started late would be caught
        // too.
        RunFor(3.0f);
        EXPECT_FALSE(cut->activeSelf());
        EXPECT_EQ(audio().CountPlayed("Flight"), 0);
    }
}

// Only the step that touches the missing object fails. The sound and the reveal are still due at
// their usual times, so a scene set up without a cut-scene does not leave the player without a
// level.
TEST_F(CutSceneTest, MissingCutSceneObjectStillRevealsTheLevel) {
    testing_support::ExpectErrorLine("MissingReference in CutScenePlay (CutScenePlay.Awake): The reference to a engine::SceneObject is missing or its object was destroyed");
    Play(1, 1);
    Build(false);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    RunFor(2.1f);
    EXPECT_TRUE(project->activeSelf());
    EXPECT_EQ(audio().CountPlayed("Flight"), 1);
}

// --- Typed instruction ---

class AutoTypeTest : public PresentationTest {
protected:
    static constexpr float kFrame = 0.25f;  // exact in binary, so the real-time waits land on frames
    Text* text = nullptr;
    SceneObject* ok = nullptr;
    SceneObject* panel = nullptr;
    AutoType* type = nullptr;

    void Build(float pause = 0.5f) {
        MakeScene([&](Scene& s) {
            panel = s.CreateObject("InstructionPanel");
            SceneObject* label = s.CreateObject("InstructionText", &panel->transform());
            text = &label->AddComponent<Text>();
            // Old text that typing must replace; a test expecting an empty string would fail if it
            // stayed.
            text->text = "left over";
            ok = s.CreateObject("OkButton", &panel->transform());
            ok->SetActive(false);
            type = &panel->AddComponent<AutoType>();
            type->letterPause = pause;
            type->Instruction = {"Reach the roof", "Find the car", "Stop the drones", "Clear the plaza"};
            type->insTructionText = text;
            type->okBtn = ok;
            // The label and the OK button are children of this panel, so hiding it takes both off
            // the screen.
            type->InstructionPanel = panel;
        });
    }
    // At 0.25 s a frame, the default pause of 0.5 s is two frames and the five-second wait for OK
    // is twenty.
    void Step(int frames) { Frames(frames, kFrame); }
};

// The first letter appears in the first frame and another follows every second frame, so 3 frames
// give "Ki" and 7 give "Kill". The next 120 frames allow 60 more letters, enough for the 56 in the
// message. All this happens at time scale 0, so the typing must wait in real time and must not
// lift the pause itself.
TEST_F(AutoTypeTest, FreeRoamTypesTheWaveMessageLetterByLetterWhilePaused) {
    Play(0, 4);
    Build();
    Time::SetTimeScale(0.0f);
    Step(1);
    EXPECT_EQ(type->message, "Kill Enemies Waves As Many As You Can And Enjoy The Game");
    EXPECT_EQ(text->text, "K");
    Step(2);  // one letter per 0.5 real seconds
    EXPECT_EQ(text->text, "Ki");
    Step(4);
    EXPECT_EQ(text->text, "Kill");
    Step(2 * 60);
    EXPECT_EQ(text->text, type->message);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(AutoTypeTest, OkAppearsAfterFiveRealSecondsEvenMidTyping) {
    Play(0, 1);
    Build();
    Time::SetTimeScale(0.0f);
    Step(20);  // 4.75 s after the start frame
    EXPECT_FALSE(ok->activeSelf());
    Step(1);
    EXPECT_TRUE(ok->activeSelf());
    // The first letter plus one for each 0.5 s in 5 s makes 11. Typing and the OK button run on
    // separate waits, so a long message cannot hold the button back.
    EXPECT_EQ(text->text.size(), 11u) << "still typing";
    type->OnOKButton();
    EXPECT_FALSE(panel->activeSelf());
}

// Entries are picked by level minus one, so level 3 gets the third. With no pause, 40 frames are
// enough for its 15 letters even at one per frame.
TEST_F(AutoTypeTest, StoryLevelTypesItsOwnEntry) {
    Play(1, 3);
    Build(0.0f);
    Step(40);
    EXPECT_EQ(text->text, "Stop the drones");
}

TEST_F(AutoTypeTest, StoryLevelWithoutAnEntryTypesNothingButStillOffersOk) {
    testing_support::ExpectErrorLine("AutoType: no instruction for story level 9.");
    Play(1, 9);
    Build(0.0f);
    Step(1);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "AutoType: no instruction for story level 9."));
    // Together with the frame before, this is 6.25 s after the start frame, past the five seconds
    // for OK. The player can therefore still close the panel when the level has no entry.
    Step(25);
    EXPECT_EQ(text->text, "");
    EXPECT_TRUE(ok->activeSelf());
}

TEST_F(AutoTypeTest, TypesWholeCharactersOfNonAsciiText) {
    Play(1, 1);
    Build();
    // Replacing the list after Build still works because the entry is not read before the first
    // frame.
    type->Instruction = {"Ünï 中"};
    Step(1);
    // This letter takes two bytes in UTF-8 and the last one three. Advancing byte by byte would
    // put broken characters on screen between steps.
    EXPECT_EQ(text->text, "Ü");
    Step(2);
    EXPECT_EQ(text->text, "Ün");
    Step(2);
    EXPECT_EQ(text->text, "Ünï");
    // Four frames, because the space counts as a character with its own pause.
    Step(4);
    EXPECT_EQ(text->text, "Ünï 中");
}

// --- Tutorial ---

class TutorialTest : public PresentationTest {
protected:
    SceneObject* panel = nullptr;
    std::vector<SceneObject*> messages;
    GameTutorial* tutorial = nullptr;

    void Build(int count = 3) {
        // Drops the pointers to an earlier scene's messages, so that Showing looks only at the
        // current ones.
        messages.clear();
        MakeScene([&](Scene& s) {
            panel = s.CreateObject("MsgPanel");
            panel->SetActive(false);
            SceneObject* holder = s.CreateObject("Tutorial");
            tutorial = &holder->AddComponent<GameTutorial>();
            tutorial->MsgPanel = panel;
            for (int i = 0; i < count; ++i) {
                SceneObject* m = s.CreateObject("Message" + std::to_string(i + 1));
                // Messages and panel start hidden, so whatever is visible later was shown by the
                // tutorial.
                m->SetActive(false);
                messages.push_back(m);
                tutorial->Instruction.emplace_back(m);
            }
        });
        // The first message appears only once a frame has run.
        Frames(1);
    }
    // Which messages are on screen, as their numbers.
    std::vector<int> Showing() const {
        std::vector<int> on;
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i]->activeSelf()) on.push_back(static_cast<int>(i + 1));
        return on;
    }
};

TEST_F(TutorialTest, DismissalsInOrderWalkTheMessagesThenCompleteTheTask) {
    // No level controller here: the completed task is reported upward and logged as going nowhere.
    testing_support::ExpectErrorLine(
        "GameManager.TaskComplete: no level controller on an object tagged GameController in this scene.");
    Play(1, 1);
    // One open objective, so that the completed task can be seen as a drop to 0.
    GameManager::Instance().Objectives = 1;
    Build();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Showing(), (std::vector<int>{1}));
    EXPECT_TRUE(tutorial->nextMsg);
    EXPECT_EQ(tutorial->x, 1);

    for (int n = 1; n <= 3; ++n) {
        // A changed time scale before each dismissal proves that ShowInstruction sets it back to 1
        // every time, not just once.
        Time::SetTimeScale(0.5f);
        tutorial->ShowInstruction(n);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_TRUE(Showing().empty());
        EXPECT_FALSE(tutorial->nextMsg);
        EXPECT_EQ(tutorial->x, n + 1);
        RunFor(2.9f);
        EXPECT_TRUE(Showing().empty()) << "the pause lasts 3 seconds";
        // At 3.05 s the pause is over. After messages 1 and 2 the next one appears; after the last
        // there is none, and the task is completed instead.
        RunFor(0.15f);
        if (n < 3) {
            EXPECT_EQ(Showing(), (std::vector<int>{n + 1}));
            EXPECT_TRUE(panel->activeSelf());
            EXPECT_TRUE(tutorial->nextMsg);
            EXPECT_EQ(GameManager::Instance().Objectives, 1);
        }
    }
    EXPECT_EQ(GameManager::Instance().Objectives, 0) << "TaskComplete ran";
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(Showing().empty());
}

TEST_F(TutorialTest, OutOfOrderRepeatedAndEarlyDismissalsAreIgnored) {
    GameManager::Instance().Objectives = 1;
    Build();
    tutorial->ShowInstruction(2);  // message 1 is on screen
    EXPECT_EQ(Showing(), (std::vector<int>{1}));
    EXPECT_EQ(tutorial->x, 1);

    tutorial->ShowInstruction(1);
    // Accepting this would skip message 2 before the player had seen it. nextMsg is false during
    // the pause, and a dismissal counts only while it is true.
    tutorial->ShowInstruction(2);  // the right number, but during the pause
    RunFor(3.1f);
    EXPECT_EQ(Showing(), (std::vector<int>{2}));
    EXPECT_EQ(tutorial->x, 2);

    tutorial->ShowInstruction(1);  // repeated
    tutorial->ShowInstruction(0);
    tutorial->ShowInstruction(3);
    // A wrongly accepted dismissal would hide message 2 at once and bring up another after the
    // pause, so the wait covers the delayed effect as well.
    RunFor(3.1f);
    EXPECT_EQ(Showing(), (std::vector<int>{2}));
    EXPECT_TRUE(tutorial->nextMsg);
    EXPECT_EQ(GameManager::Instance().Objectives, 1);
}

// With an empty list the tutorial reports the error and leaves the panel hidden, and a later
// dismissal has nothing to act on.
TEST_F(TutorialTest, NoMessagesIsReportedAndNothingStarts) {
    testing_support::ExpectErrorLine("GameTutorial on Tutorial has no messages; the tutorial does not start.");
    Build(0);
    EXPECT_TRUE(log_.Contains(LogLevel::Error,
                              "GameTutorial on Tutorial has no messages; the tutorial does not start."));
    EXPECT_FALSE(panel->activeSelf());
    tutorial->ShowInstruction(1);
    EXPECT_EQ(tutorial->x, 0);
}

}  // namespace
