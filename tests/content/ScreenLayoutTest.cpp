// Every screen of the game laid out at 1280x720, 1920x1080 and 960x540, headless: the menus with
// their panels, every story level's objectives, the briefing and the tutorial, the HUD on foot,
// aiming and in the car, the pause menu and what it opens, the result panels, free roam, and the
// prompts of each input device. No text may be clipped, run out of its box, overlap another or
// lie under a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/HealthManager.h"
#include "content/Content.h"
#include "content/GamePlayScene.h"
#include "content/Levels.h"
#include "content/MenuScenes.h"
#include "engine/input/Input.h"
#include "engine/kits/JavaBridge.h"
#include "engine/render/Screen.h"
#include "engine/ui/Font.h"
#include "game_flow/GameManager.h"
#include "game_flow/Tov_GameController.h"
#include "hero/Manager.h"
#include "services/SimulatedPartner.h"
#include "tests/content/GamePlayFixture.h"
#include "tests/content/ScreenLayoutCheck.h"

using namespace engine;
using namespace game;
namespace buttons = content::buttons;

namespace {

// Each test brings the running game to a screen and calls Check, which measures that moment.
// Layout problems are added as non-fatal failures, so one run lists the faults of every screen it
// reaches instead of stopping at the first.
class ScreenLayoutTest : public content_test::GamePlayTest {
protected:
    void SetUp() override {
        GamePlayTest::SetUp();
        // Without a font no glyph can be placed. A skip raised in SetUp also skips the test body,
        // while TearDown still runs.
        if (!FontLibrary::Get().available()) GTEST_SKIP() << "no font to lay text out with";
    }
    void TearDown() override {
        GamePlayTest::TearDown();
        // The screen size and the current bridge are static state that outlives the fixture, so
        // both are put back for the next test.
        Screen::Reset();
        JavaBridge::SetCurrent(nullptr);
    }

    // Checks what is on screen now at the three window sizes.
    void Check(const std::string& screen) {
        // All three sizes are 16:9, so they vary the scale of the UI and the rounding of its text,
        // not the shape of the window.
        static const std::pair<int, int> kSizes[] = {{1280, 720}, {1920, 1080}, {960, 540}};
        for (auto [w, h] : kSizes) {
            // No frame runs between the sizes, so the same moment of the scene is measured three
            // times.
            Screen::SetSize(w, h);
            for (const std::string& p : content_test::ScreenLayoutCheck::Problems(scene(), w, h))
                ADD_FAILURE() << screen << " at " << w << "x" << h << ": " << p;
        }
        // Leaves one known size behind, so the steps that follow do not depend on which size was
        // checked last.
        Screen::SetSize(1280, 720);
        ++checked_;
    }
    // The same for each input device's prompts.
    void CheckEveryDevice(const std::string& screen) {
        for (auto [device, name] : {std::pair{InputDevice::KeyboardMouse, "keys"},
                                    std::pair{InputDevice::Controller, "controller"},
                                    std::pair{InputDevice::Touch, "touch"}}) {
            // The two frames give the prompts time to change to the new device before they are
            // measured. Game time therefore moves on a little between devices.
            input().SetDevice(device);
            Frames(2);
            Check(screen + " (" + name + ")");
        }
        input().SetDevice(InputDevice::KeyboardMouse);
        Frames(2);
    }
    void Open(Scenes s) {
        SceneManager::LoadNow(static_cast<int>(s));
        Frames(2);
    }
    void Progress(int level, int coins) {
        SaveData saved(level, coins, std::nullopt);
        // The hash is made from the text while the hash field is still unset, then stored, and the
        // text is produced again for writing. Any other field must be set before this line, or the
        // hash would not match it.
        saved.hashOfSaveData = Tov_SaveLoad::HashGenerator(saved.ToText());
        WriteSave(saved.ToText());
    }
    void Show(const char* name, bool shown = true) {
        // The panels shown this way are usually inactive, so the search has to include inactive
        // objects. A missing name ends only this helper; the calling test goes on.
        SceneObject* o = scene().FindIncludingInactive(name);
        ASSERT_NE(o, nullptr) << name;
        o->SetActive(shown);
        Frames(1);
    }
    // A story level with its briefing read and dismissed.
    void Play(int level, GameModes mode = GameModes::Story) {
        // A test may play several levels in a row. A fresh manager, set before Start, keeps the
        // objectives and results of the last one out of the next.
        GameManager::Instance() = GameManager();
        Start(level, mode, 2);
        RunFor(level == 1 ? 9.0f : 0.5f);  // level 1 opens with the fly-over
        RunFor(6.0f);                       // the briefing types and offers OK
    }
    // Play leaves the briefing on screen so that a test can check it first; this call is what
    // closes it.
    void DismissBriefing() {
        input().PressKey(KeyCode::Return);
        Frames(2);
    }
    // Counts screens, not sizes: one Check adds 1, and CheckEveryDevice adds 3.
    int checked_ = 0;
};

TEST_F(ScreenLayoutTest, Menus) {
    Open(Scenes::SplashScreen);
    Check("splash screen");
    Progress(3, 250);
    Open(Scenes::MainMenu);
    Check("main menu");
    ClickOn(buttons::kResetProgress);
    Check("main menu, reset question");
    ClickOn(buttons::kConfirmReset);
    Check("main menu, reset done");

    Open(Scenes::PlayerSelection);
    // Next is clicked one time fewer than there are characters, so the loop ends with the last one
    // still shown.
    for (int i = 0; i < content::kRosterSize; ++i) {
        Check("character " + std::to_string(i));
        if (i == 1) {
            ClickOn(buttons::kBuy);  // too few coins: the tip
            Check("character 1, not enough coins");
        }
        if (i + 1 < content::kRosterSize) ClickOn(buttons::kNextCharacter);
    }
    ClickOn(buttons::kStore);
    Check("coin store");
    ClickOn(buttons::kSmallOffer);
    Check("coin store, no video");
    // From here the panels are switched by hand, which brings up states that the clicks above do
    // not reach, such as the tip for added coins.
    Show("StorePanel", false);
    Show("VideoUnavailableText", false);
    Show("StoreTipText");
    Show("StorePanel");
    Check("coin store, coins added");
    Show("StorePanel", false);
    Show("CharacterPanel", false);
    Show("ModePanel");
    Check("mode panel, free roam closed");
    Show("LoadingScreen");
    Check("selection loading screen");

    // A level one past the last story level stands for a finished story, which opens free roam.
    // The new process makes the scene start from this save instead of the state left by the
    // earlier screens.
    Progress(content::StoryLevelCount() + 1, 0);
    NewProcess();
    Open(Scenes::PlayerSelection);
    ClickOn(buttons::kSelect);
    Check("mode panel, free roam open");

    Progress(3, 0);
    NewProcess();
    Open(Scenes::LevelSelection);
    Check("level selection");
    Show("LoadingScreen");
    Check("level loading screen");
    // Twelve checks stand outside the roster loop, so a lower count means that the test did not
    // get through its screens.
    EXPECT_GT(checked_, 10);
}

TEST_F(ScreenLayoutTest, EveryStoryLevelsBriefingAndObjectives) {
    for (int level = 1; level <= content::StoryLevelCount(); ++level) {
        const std::string name = "level " + std::to_string(level);
        Play(level);
        Check(name + ", briefing");
        DismissBriefing();
        Tov_GameController& c = Controller();
        const size_t objectives = c.PlayedLevel()->Objectives.size();
        for (size_t k = 0; k < objectives; ++k) {
            Check(name + ", objective " + std::to_string(k + 1));
            // The last objective is never completed, so the level is not won while its text is
            // being checked. With three objectives, TaskComplete runs twice and the third stays on
            // screen.
            if (k + 1 < objectives) GameManager::Instance().TaskComplete();
            Frames(1);
        }
    }
}

TEST_F(ScreenLayoutTest, TheTutorialInEveryDevicesWords) {
    Play(1);
    DismissBriefing();
    for (int n = 1; n <= 3; ++n) {
        // Each message needs time to appear after the one before is dismissed. The assertion then
        // makes sure that the message is there, since a check of a screen without it could pass
        // for nothing.
        RunFor(3.5f);
        ASSERT_NE(scene().Find("TutorialMessage" + std::to_string(n)), nullptr);
        CheckEveryDevice("tutorial message " + std::to_string(n));
        input().PressKey(KeyCode::Return);
        Frames(2);
    }
}

TEST_F(ScreenLayoutTest, TheHudOnFootAimingAndInTheCar) {
    Play(2);
    DismissBriefing();
    CheckEveryDevice("level 2 HUD on foot");
    input().Press("Zoom");
    RunFor(0.5f);
    CheckEveryDevice("level 2 HUD aiming");
    // Zoom works as a toggle: the first press aims, and this one returns to the normal view before
    // the car is called.
    input().Press("Zoom");
    RunFor(0.5f);
    input().PressKey(KeyCode::T);
    RunFor(4.0f);
    // Without this, a car that had not arrived would leave the on-foot HUD to be checked under the
    // car's name.
    ASSERT_TRUE(Manager::Instance->PlayerCar->activeInHierarchy());
    input().SetAxis("Joystick Move Y", 1.0f);
    RunFor(3.0f);  // a speed of three digits on the dial
    // Lets go of the held axis before the devices are switched, so it does not carry over into
    // those frames.
    input().ReleaseAll();
    CheckEveryDevice("level 2 HUD in the car");
}

TEST_F(ScreenLayoutTest, ThePauseMenuAndItsPanels) {
    Play(2);
    DismissBriefing();
    ClickOn("PauseButton");
    Check("pause menu");
    ClickOn("HelpButton", Controller().Game_Elements.PauseMenu.Get());
    CheckEveryDevice("help");
    // Help is hidden directly, so that the next check sees the leave question without the help
    // text.
    Show("HelpScreen", false);
    ClickOn("ExitButton", Controller().Game_Elements.PauseMenu.Get());
    Check("leave the level?");
}

TEST_F(ScreenLayoutTest, TheResultPanels) {
    struct Case {
        const char* name;
        int level;
        GameModes mode;
        bool win;
    };
    // Play makes a new manager for each case, so a win or loss does not reach the next one. The
    // two story losses differ in level because one is timed and the other is not.
    for (Case c : {Case{"level complete", 2, GameModes::Story, true}, Case{"all levels complete", 6, GameModes::Story, true},
                   Case{"level failed, timed", 2, GameModes::Story, false},
                   Case{"level failed, untimed", 4, GameModes::Story, false},
                   Case{"free roam lost", 1, GameModes::FreeRoam, false}}) {
        Play(c.level, c.mode);
        DismissBriefing();
        if (c.win) {
            // The kill objective pays its reward, then the rest are met.
            Manager::Instance->KillCount = Manager::Instance->LevelKillsCount.at(static_cast<size_t>(c.level - 1));
            // Acts on the kill count just set: for level 2 that is entry 1 of LevelKillsCount, as
            // levels count from 1 and the list from 0.
            Manager::Instance->LevelCompleteCondition();
            while (GameManager::Instance().Objectives > 0) GameManager::Instance().TaskComplete();
        } else {
            // One point more than full health, so a single hit is enough to lose.
            HealthManager::Instance->TakeDamage(HealthManager::MaxHealth() + 1.0f);
        }
        // The result panel comes up only after the controller's delay, for a loss as for a win;
        // the extra second lets it settle.
        RunFor(Controller().GameWinDelay + 1.0f);
        Check(c.name);
    }
}

TEST_F(ScreenLayoutTest, FreeRoamWithItsWavePanel) {
    Play(1, GameModes::FreeRoam);
    Check("free roam, briefing");
    DismissBriefing();
    Check("free roam HUD");
    // Ten kills are set directly and the condition is run by hand, which brings the next wave
    // without a fight.
    Manager::Instance->KillCount = 10;
    Manager::Instance->LevelCompleteCondition();
    Frames(2);
    // The panel must be found first, or the check would only measure the plain HUD again.
    ASSERT_NE(scene().Find("WavePanel"), nullptr);
    Check("free roam, a new wave");
}

}  // namespace
