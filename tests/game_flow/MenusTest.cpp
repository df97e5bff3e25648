// The menu controllers of the scene chain: splash screen, main menu and the story level selection
// (locks, button order, loading and the two ways back).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/storage/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_flow/Tov_LevelSelection.h"
#include "game_flow/Tov_MainMenu.h"
#include "game_flow/Tov_SplashScreen.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

// The tests count plays under the name "Click", so the name must match theirs.
const AudioClipRef kClick = clips::Tone("Click", 990, 0.05f);

// Scene loads end in empty named scenes, so a test can follow a menu's way out by the scene name
// alone.
class MenusTest : public GameFlowTest {
protected:
    void SetUp() override {
        SceneNames();  // the loads resolve and the next scene is empty
    }
    void TearDown() override { SceneManager::SetBuildList({}); }

    // Progress as a previous run left it: `level` unlocked levels.
    void Progress(int level) {
        // The record must exist before its level is set, since the fixture has emptied the shared
        // instance.
        Tov_SaveLoad::InitializeGame();
        SaveData::Instance->Level = level;
        // Written to disk as well, so a menu that loads the file finds the same level as one that
        // uses the live record.
        Tov_SaveLoad::SaveProgress();
    }
};

// --- Splash screen and main menu ---

TEST_F(MenusTest, SplashLoadsTheProgressWaitsAndMovesOn) {
    // Time stands still as after a paused game. The splash must set the scale back to 1 first.
    Time::SetTimeScale(0.0f);
    Tov_SplashScreen* splash = nullptr;
    MakeScene([&](Scene& s) {
        splash = &s.CreateObject("Splash")->AddComponent<Tov_SplashScreen>();
        // Set inside the builder, so the values are in place before the first frame starts the
        // component.
        splash->WaitTime = 1.5f;
        splash->NextScene = Scenes::MainMenu;
    });
    Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_TRUE(GameManager::Instance().Initialized);
    EXPECT_TRUE(Files::Exists(SavePath()));
    // 1.4 s is short of the wait of 1.5 s, so the scene must still be the test's own; the next 0.2
    // s carry it past the limit.
    RunFor(1.4f);
    EXPECT_EQ(scene().name(), "Test");
    RunFor(0.2f);
    EXPECT_EQ(scene().name(), "MainMenu");
}

TEST_F(MenusTest, MainMenuPlaysIntoItsNextSceneAndResetsTheProgress) {
    Progress(4);
    SaveData::Instance->Coins = 900;
    Tov_SaveLoad::SaveProgress();
    // With this flag set, the menu's start must leave the live record alone.
    GameManager::Instance().Initialized = true;  // a later scene of the same run
    Tov_MainMenu* menu = nullptr;
    MakeScene([&](Scene& s) {
        menu = &s.CreateObject("Menu")->AddComponent<Tov_MainMenu>();
        menu->NextScene = Scenes::PlayerSelection;
    });
    Frames(1);
    EXPECT_EQ(SaveData::Instance->Level, 4) << "the loaded record is shared, not reloaded";

    // The reset has to reach both copies: the live record and the file, whose digest must match
    // the new values.
    menu->ResetSaveData();
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    SaveData onDisk;
    ASSERT_TRUE(onDisk.ReadFrom(ReadSave()));
    EXPECT_EQ(onDisk.Level, 1);
    EXPECT_EQ(onDisk.Coins, 0);
    EXPECT_TRUE(SaveVerifies());

    // The button requests the load, and the scene changes during the following frame.
    menu->PlayBtn();
    Frames(1);
    EXPECT_EQ(scene().name(), "PlayerSelection");
}

// --- Level selection ---

struct LevelStage {
    Tov_LevelSelection* c = nullptr;
    SceneObject* loading = nullptr;
    Image* fill = nullptr;
    // This order can differ from LevelButtons, which the controller sorts by number; use this list
    // to reach buttons that were left out.
    std::vector<Button*> buttons;  // in creation (child) order
};

// Open builds the full screen with all references set. Tests for nested rows or missing references
// build their own scene.
class LevelSelectionTest : public MenusTest {
protected:
    LevelStage st;

    // A level selection whose panel holds buttons named `names`, each with a label child.
    void Open(const std::vector<std::string>& names, bool locked = true, int playable = 6,
              bool loadingSequence = false) {
        MakeScene([&](Scene& s) {
            SceneObject* holder = s.CreateObject("LevelSelection");
            st.c = &holder->AddComponent<Tov_LevelSelection>();
            st.c->PreviousScene = Scenes::PlayerSelection;
            st.c->NextScene = Scenes::GamePlay;
            st.c->Locked = locked;
            st.c->PlayableLevels = playable;
            st.c->LoadingSequence = loadingSequence;
            SceneObject* panel = s.CreateObject("LevelsPanel");
            st.c->LevelsPanel = panel;
            for (const std::string& n : names) {
                SceneObject* b = s.CreateObject(n, &panel->transform());
                st.buttons.push_back(&b->AddComponent<Button>());
                // The question mark is neither a number nor empty, so a label that the controller
                // failed to set stands out.
                s.CreateObject(n + "Label", &b->transform())->AddComponent<Text>().text = "?";
            }
            st.loading = s.CreateObject("LoadingScreen");
            st.c->LoadingScreen = st.loading;
            st.fill = &s.CreateObject("FillBar", &st.loading->transform())->AddComponent<Image>();
            st.fill->type = Image::Type::Filled;
            // Starts away from zero so that the reset of the bar can be seen.
            st.fill->SetFillAmount(0.7f);
            st.c->FillBar = st.fill;
            AudioSource& click = holder->AddComponent<AudioSource>();
            click.clip = kClick;
            // Without this the clip could play when the scene starts and would be counted along
            // with the clicks.
            click.playOnAwake = false;
            st.c->ButtonClick = &click;
        });
        // The first frame runs the controller's start, which collects, sorts and wires the
        // buttons; LevelButtons is of no use before it.
        Frames(1);
    }
    static std::vector<std::string> Numbers(int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back(std::to_string(i));
        return out;
    }
    // Needs a Text below the button. Buttons made without a label, as in the tests with their own
    // scene, must not be passed in.
    static std::string LabelOf(Button& b) { return b.GetComponentInChildren<Text>()->text; }
    // Level number of every open button, in level order, and the labels of all.
    std::vector<int> OpenLevels() const {
        std::vector<int> out;
        // The level number is the position in the sorted list plus 1.
        for (size_t i = 0; i < st.c->LevelButtons.size(); ++i)
            if (st.c->LevelButtons[i]->interactable) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
};

TEST_F(LevelSelectionTest, StartResetsTheBarAndHidesTheLoadingScreen) {
    Open(Numbers(3));
    EXPECT_FLOAT_EQ(st.fill->fillAmount(), 0.0f);
    EXPECT_FALSE(st.loading->activeSelf());
    EXPECT_TRUE(GameManager::Instance().Initialized);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

// Locked, the open count is the smaller of progress and playable levels: level 7 with 6 playable
// opens 6 of 7 buttons. Unlocked, progress is ignored and 4 playable levels open 4 of 6.
TEST_F(LevelSelectionTest, ButtonsOpenAsFarAsProgressAndPlayableLevelsAllow) {
    struct Case {
        bool locked;
        int level, playable, buttons;
        std::vector<int> open;
    };
    const Case cases[] = {
        {true, 1, 6, 6, {1}},                  // fresh progress
        {true, 7, 6, 7, {1, 2, 3, 4, 5, 6}},   // beyond the playable levels
        {true, 3, 6, 6, {1, 2, 3}},
        {false, 1, 4, 6, {1, 2, 3, 4}},        // unlocked: every playable level
    };
    for (const Case& k : cases) {
        // Drops the record of the case before, so each case starts from its own progress.
        NewProcess();
        Progress(k.level);
        // Open appends to the button list, so without this reset pointers from the previous scene
        // would remain in it.
        st = LevelStage{};
        Open(Numbers(k.buttons), k.locked, k.playable);
        SCOPED_TRACE("locked " + std::to_string(k.locked) + ", level " + std::to_string(k.level));
        ASSERT_EQ(st.c->LevelButtons.size(), static_cast<size_t>(k.buttons));
        EXPECT_EQ(OpenLevels(), k.open);
        for (size_t i = 0; i < st.c->LevelButtons.size(); ++i) {
            Button& b = *st.c->LevelButtons[i];
            // A closed button shows an empty label and not its number.
            EXPECT_EQ(LabelOf(b), b.interactable ? std::to_string(i + 1) : "") << "button " << i + 1;
        }
    }
}

TEST_F(LevelSelectionTest, ButtonsAreOrderedByTheNumberInTheirNames) {
    MakeScene([&](Scene& s) {
        SceneObject* holder = s.CreateObject("LevelSelection");
        st.c = &holder->AddComponent<Tov_LevelSelection>();
        st.c->Locked = false;
        SceneObject* panel = s.CreateObject("LevelsPanel");
        st.c->LevelsPanel = panel;
        // Rows at any depth; "10" sorts after "9" by value, not by text; a hidden button is not a level.
        SceneObject* row1 = s.CreateObject("Row1", &panel->transform());
        SceneObject* row2 = s.CreateObject("Row2", &panel->transform());
        // Created out of order and spread over two rows, so neither creation order nor hierarchy
        // order gives the expected result.
        for (const char* n : {"3", "10", "1"}) s.CreateObject(n, &row1->transform())->AddComponent<Button>();
        for (const char* n : {"2", "9"}) s.CreateObject(n, &row2->transform())->AddComponent<Button>();
        SceneObject* hidden = s.CreateObject("4", &row2->transform());
        hidden->AddComponent<Button>();
        hidden->SetActive(false);
        AudioSource& click = holder->AddComponent<AudioSource>();
        click.clip = kClick;
        click.playOnAwake = false;
        st.c->ButtonClick = &click;
    });
    Frames(1);
    std::vector<std::string> order;
    for (const Ref<Button>& b : st.c->LevelButtons) order.push_back(b->name());
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "9", "10"}));

    // The button named 1 starts level 1 and clicks; the one named 9 is the fourth level.
    ASSERT_TRUE(st.c->LevelButtons[0]->Click());
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
    EXPECT_EQ(audio().CountPlayed("Click"), 1);
    // Exactly two listeners, so the start wired the button once; a repeated wiring would raise the
    // count.
    EXPECT_EQ(st.c->LevelButtons[0]->onClick.ListenerCount(), 2u);
}

TEST_F(LevelSelectionTest, AButtonNotNamedByANumberIsLoggedAndLeftOut) {
    testing_support::ExpectErrorLinesStartingWith("Level button '");
    // Two usable names and three that are not: a word, a number followed by a letter, and an empty
    // name. A name that merely starts with a digit does not count.
    Open({"2", "Back", "1", "3x", ""});
    ASSERT_EQ(st.c->LevelButtons.size(), 2u);
    EXPECT_EQ(st.c->LevelButtons[0]->name(), "1");
    EXPECT_EQ(st.c->LevelButtons[1]->name(), "2");
    EXPECT_EQ(log_.Count(LogLevel::Error,
                         "Level button 'Back' under 'LevelsPanel' is not named by a level number; it is left out."),
              1);
    EXPECT_EQ(log_.Count(LogLevel::Error,
                         "Level button '3x' under 'LevelsPanel' is not named by a level number; it is left out."),
              1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 3);
    // Index 1 in creation order is "Back".
    EXPECT_EQ(st.buttons[1]->onClick.ListenerCount(), 0u) << "a button left out is not wired";
    ASSERT_TRUE(st.c->LevelButtons[0]->Click());
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
}

TEST_F(LevelSelectionTest, APickShowsTheLoadingScreenAndLoadsTheLevel) {
    // Level 3 must be unlocked, or its button would not react to the click.
    Progress(3);
    Open(Numbers(6));
    ASSERT_TRUE(st.c->LevelButtons[2]->Click());
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
    EXPECT_TRUE(st.loading->activeSelf());
    ASSERT_NE(st.c->async, nullptr) << "without the pause the load starts at once";
    // One frame more than the load itself takes, so that the new scene is active when its name is
    // checked.
    Frames(SceneManager::kAsyncLoadFrames + 1);
    EXPECT_EQ(scene().name(), "GamePlay");
}

TEST_F(LevelSelectionTest, TheLoadingPauseDelaysTheLoadByTwoSeconds) {
    Open(Numbers(6), true, 6, /*loadingSequence=*/true);
    ASSERT_TRUE(st.c->LevelButtons[0]->Click());
    // The pause is measured from here, just after the click, on the same clock as the check below.
    const float picked = Time::time();
    EXPECT_TRUE(st.loading->activeSelf()) << "visible from the pick";
    RunFor(1.9f);
    EXPECT_EQ(st.c->async, nullptr);
    EXPECT_TRUE(st.loading->activeSelf());
    // Steps one frame at a time to catch the moment the load begins. The limit of 30 frames ends
    // the test with a failure if it does not begin at all.
    for (int i = 0; i < 30 && !st.c->async; ++i) Frames(1);
    ASSERT_NE(st.c->async, nullptr);
    EXPECT_NEAR(Time::time() - picked, Tov_LevelSelection::kLoadingPause, 0.02f);
    Frames(SceneManager::kAsyncLoadFrames + 1);
    EXPECT_EQ(scene().name(), "GamePlay");
}

TEST_F(LevelSelectionTest, TheFillBarFollowsTheLoadAndJumpsToFullAtNinetyPercent) {
    Open(Numbers(6));
    ASSERT_TRUE(st.c->LevelButtons[0]->Click());
    ASSERT_NE(st.c->async, nullptr);
    // A load that may not activate stops at 0.9, which keeps this scene and its bar alive for the
    // checks.
    st.c->async->allowSceneActivation = false;  // hold the load at 0.9
    Frames(1);
    ASSERT_LT(st.c->async->progress(), 0.9f);
    EXPECT_GT(st.c->async->progress(), 0.0f);
    // Below 0.9 the bar shows the progress unchanged.
    EXPECT_FLOAT_EQ(st.fill->fillAmount(), st.c->async->progress());
    Frames(1);
    ASSERT_FLOAT_EQ(st.c->async->progress(), 0.9f);
    // At 0.9 the bar shows 1 and not 0.9, because loading is done at that point and activation is
    // what remains.
    EXPECT_FLOAT_EQ(st.fill->fillAmount(), 1.0f);
    Frames(3);
    EXPECT_EQ(scene().name(), "Test");
    EXPECT_FLOAT_EQ(st.fill->fillAmount(), 1.0f);
}

TEST_F(LevelSelectionTest, BackButtonMarksTheGarageFlushesAndGoesBackAsynchronously) {
    Open(Numbers(6));
    st.c->BackBtn();
    EXPECT_EQ(Settings::GetInt(StoredSettings::SHOW_GARAGE), 1);
    EXPECT_FALSE(st.loading->activeSelf()) << "no loading screen on the way back";
    ASSERT_NE(st.c->async, nullptr);
    // Reading the settings back from disk drops whatever was held in memory, so the mark survives
    // only if the button wrote it out before leaving.
    Settings::Reload();  // what is on disk
    EXPECT_EQ(Settings::GetInt(StoredSettings::SHOW_GARAGE), 1);
    Frames(1);
    EXPECT_EQ(scene().name(), "Test") << "asynchronous: not in the next frame";
    EXPECT_GT(st.fill->fillAmount(), 0.0f) << "the bar follows the way back too";
    // Together with the single frame above this makes kAsyncLoadFrames + 1, the same span as for a
    // level load.
    Frames(SceneManager::kAsyncLoadFrames);
    EXPECT_EQ(scene().name(), "PlayerSelection");
    EXPECT_EQ(Settings::GetInt(StoredSettings::SHOW_GARAGE), 1) << "nothing resets it";
}

// The key takes another way back than the button: a direct load without a progress object and
// without the garage mark.
TEST_F(LevelSelectionTest, BackKeyGoesBackAtOnceWithoutMarkingTheGarage) {
    Open(Numbers(6));
    input().HoldKey(KeyCode::Escape);
    // This frame notices the key and requests the load; the next one changes the scene.
    Frames(1);
    EXPECT_EQ(st.c->async, nullptr);
    Frames(1);
    EXPECT_EQ(scene().name(), "PlayerSelection");
    EXPECT_FALSE(Settings::HasKey(StoredSettings::SHOW_GARAGE));
}

TEST_F(LevelSelectionTest, ABackKeyStillHeldFromThePreviousSceneDoesNotCount) {
    // Pressed one frame before the selection opens, so for the new scene the key is already down.
    // Going back needs a fresh press, not a key that is held.
    input().HoldKey(KeyCode::Escape);
    Frames(1);
    Open(Numbers(6));
    Frames(3);
    EXPECT_EQ(scene().name(), "Test");
    // The release needs a frame of its own, otherwise the press below would not count as a new
    // one.
    input().HoldKey(KeyCode::Escape, false);
    Frames(1);
    input().PressKey(KeyCode::Escape);  // a short press within one frame
    Frames(2);
    EXPECT_EQ(scene().name(), "PlayerSelection");
}

TEST_F(LevelSelectionTest, OnceALevelIsPickedFurtherPicksAndBacksAreIgnored) {
    Progress(3);
    Open(Numbers(6));
    // The first accepted pick locks the screen. Another level, the back button and the back key
    // are then tried in turn, and none may change the level, the mark or the target scene.
    ASSERT_TRUE(st.c->LevelButtons[1]->Click());
    ASSERT_TRUE(st.c->LevelButtons[2]->Click());
    st.c->BackBtn();
    input().HoldKey(KeyCode::Escape);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    EXPECT_FALSE(Settings::HasKey(StoredSettings::SHOW_GARAGE));
    Frames(SceneManager::kAsyncLoadFrames + 1);
    EXPECT_EQ(scene().name(), "GamePlay");
}

TEST_F(LevelSelectionTest, ALevelSceneMissingFromTheBuildListGivesTheMenuBack) {
    testing_support::ExpectErrorLine("Scene 'GamePlay' couldn't be loaded because it has not been added to the build list.");
    // Replaces the list from SetUp: the level scene is missing, while the way back still exists.
    SceneManager::SetBuildList({{"PlayerSelection", nullptr}});
    Open(Numbers(6));
    ASSERT_TRUE(st.c->LevelButtons[0]->Click());
    EXPECT_EQ(log_.Count(LogLevel::Error,
                         "Scene 'GamePlay' couldn't be loaded because it has not been added to the build list."),
              1);
    // A failed load must not leave the player behind the loading screen, and the screen has to
    // accept input again, which the back button then shows.
    EXPECT_FALSE(st.loading->activeSelf());
    st.c->BackBtn();
    Frames(SceneManager::kAsyncLoadFrames + 1);
    EXPECT_EQ(scene().name(), "PlayerSelection");
}

TEST_F(LevelSelectionTest, WithoutOptionalReferencesTheButtonsStillWork) {
    MakeScene([&](Scene& s) {
        // Loading screen, fill bar, click sound and label are all absent, and the scene to load is
        // left at the component's default.
        st.c = &s.CreateObject("LevelSelection")->AddComponent<Tov_LevelSelection>();
        SceneObject* panel = s.CreateObject("LevelsPanel");
        st.c->LevelsPanel = panel;
        s.CreateObject("1", &panel->transform())->AddComponent<Button>();
    });
    Frames(1);
    // at() throws if the start found no button, where [] would read past the end.
    ASSERT_TRUE(st.c->LevelButtons.at(0)->Click());
    Frames(SceneManager::kAsyncLoadFrames + 1);
    EXPECT_EQ(scene().name(), "GamePlay");
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

}  // namespace
