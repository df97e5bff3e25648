// The gameplay scene's controls as a desktop player meets them: the mouse looks around at all
// times and the pointer is captured in play (free over panels), keys reach the buttons a captured
// pointer cannot click, prompts name the device in use, S turns the hero round, C crouches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/Content.h"
#include "content/Hud.h"
#include "content/PresentationLevelIntro.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Text.h"
#include "game_flow/GameManager.h"
#include "hero/Manager.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

class PlayControlsTest : public content_test::GamePlayTest {
protected:
    // A story level with its briefing read and dismissed by its key.
    void Play(int level) {
        Start(level, GameModes::Story, 2);
        if (level == 1) RunFor(9.0f);  // the fly-over
        RunFor(5.5f);
        PressKey(KeyCode::Return);
    }
    void PressKey(KeyCode k) {
        input().PressKey(k);
        Frames(2);
    }
    SceneObject& Hero() { return *Manager::Instance->PlayerRobot; }
    float Yaw() { return Hero().transform().eulerAngles().y; }
    static float Turned(float from, float to) {
        const float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
        return std::fabs(d);
    }
    std::string TextOf(const std::string& path) {
        SceneObject* o = scene().Find(path);
        if (!o) o = scene().FindIncludingInactive(path);
        Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
        return t ? t->text : "";
    }
    // How high the robot's head is above its feet, as its animated skeleton poses it.
    float HeadHeight() {
        Animator* anim = Hero().GetComponent<Animator>();
        const int head = anim ? anim->FindBone("Head") : -1;
        if (head < 0) {
            ADD_FAILURE() << "the robot has no head bone";
            return 0.0f;
        }
        return anim->BoneWorldMatrix(head).MultiplyPoint(Vec3::Zero()).y - Hero().transform().position().y;
    }
};

TEST_F(PlayControlsTest, TheMouseLooksAroundWithoutAiming) {
    Play(2);
    const float before = Yaw();
    input().SetAxis("Mouse X", 2.0f);  // a steady sweep to the right, 20 pixels a frame
    RunFor(0.5f);
    input().SetAxis("Mouse X", 0.0f);
    RunFor(0.3f);
    EXPECT_GT(Turned(before, Yaw()), 20.0f);
    const float settled = Yaw();
    RunFor(0.5f);
    EXPECT_LT(Turned(settled, Yaw()), 1.0f) << "the look stops with the mouse";
}

// The pointer is captured while the player plays, and free wherever a panel wants it.
TEST_F(PlayControlsTest, ThePointerIsCapturedInPlayAndFreedOverPanels) {
    Start(2, GameModes::Story, 2);
    EXPECT_FALSE(Input::cursorLockRequested()) << "the briefing is read with the pointer";
    RunFor(5.5f);
    PressKey(KeyCode::Return);
    ASSERT_EQ(scene().Find("InstructionPanel"), nullptr);
    EXPECT_TRUE(Input::cursorLockRequested());
    PressKey(KeyCode::Escape);
    ASSERT_TRUE(Controller().Game_Elements.PauseMenu->activeInHierarchy());
    EXPECT_FALSE(Input::cursorLockRequested());
    PressKey(KeyCode::Escape);
    EXPECT_TRUE(Input::cursorLockRequested());
    input().SetDevice(InputDevice::Touch);
    Frames(2);
    EXPECT_FALSE(Input::cursorLockRequested()) << "a touch screen taps its buttons";
    input().SetDevice(InputDevice::KeyboardMouse);
    Frames(2);
    GameManager::Instance().GameLoose(0);
    RunFor(Controller().GameLooseDelay + 0.5f);
    ASSERT_TRUE(Controller().Game_Elements.LevelFailed->activeInHierarchy());
    EXPECT_FALSE(Input::cursorLockRequested());
    SceneManager::LoadNow(static_cast<int>(Scenes::MainMenu));
    Frames(2);
    EXPECT_FALSE(Input::cursorLockRequested()) << "menus have the pointer";
}

TEST_F(PlayControlsTest, KeysPressTheButtonsACapturedPointerCannotClick) {
    Play(1);
    // Return walks the tutorial, as its Next buttons do.
    for (int n = 1; n <= 3; ++n) {
        RunFor(3.5f);
        SceneObject* msg = scene().Find("TutorialMessage" + std::to_string(n));
        ASSERT_NE(msg, nullptr) << n;
        PressKey(KeyCode::Return);
        EXPECT_EQ(scene().Find("TutorialMessage" + std::to_string(n)), nullptr);
    }
    // T changes into the car and back.
    PressKey(KeyCode::T);
    RunFor(4.0f);
    ASSERT_TRUE(Manager::Instance->PlayerCar->activeInHierarchy());
    PressKey(KeyCode::T);
    RunFor(4.0f);
    EXPECT_TRUE(Hero().activeInHierarchy());
    // Not while the game is paused.
    PressKey(KeyCode::Escape);
    PressKey(KeyCode::T);
    RunFor(4.0f);
    EXPECT_TRUE(Hero().activeInHierarchy());
}

// Each prompt in the words of the device in use, changing the moment the player switches.
TEST_F(PlayControlsTest, PromptsNameTheDeviceInUse) {
    Play(1);
    RunFor(3.5f);
    const std::string message = "TutorialMessage1";
    struct Case {
        InputDevice device;
        const char* tutorial;  // in the first message
        const char* hints;     // in the bottom line; empty: the line is hidden
        const char* car;       // on the car button
    };
    for (Case c : {Case{InputDevice::KeyboardMouse, "Move the mouse", "Esc pause", "CAR  [T]"},
                   Case{InputDevice::Controller, "left stick", "Back pause", "CAR  (Y)"},
                   Case{InputDevice::Touch, "stick on the left", "", "CAR"}}) {
        SCOPED_TRACE(c.tutorial);
        input().SetDevice(c.device);
        Frames(1);
        EXPECT_NE(TextOf(message).find(c.tutorial), std::string::npos) << TextOf(message);
        SceneObject* back = scene().FindIncludingInactive("KeyHintsBack");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->activeSelf(), *c.hints != '\0');
        if (*c.hints) {
            EXPECT_NE(TextOf(content::hud::kKeyHints).find(c.hints), std::string::npos);
        }
        EXPECT_EQ(TextOf(content::hud::kTransformButton), c.car);
    }
    input().SetDevice(InputDevice::Touch);
    Frames(1);
    EXPECT_EQ(TextOf(message), content::TutorialMessages()[0]) << "touch keeps the game's own words";
}

// The stick straight back turns the hero on the spot, fast: a short press turns it round (held,
// it spins), as the motor is made; it never walks backwards.
TEST_F(PlayControlsTest, BackTurnsTheHeroRoundOnTheSpot) {
    Play(2);
    const Vec3 from = Hero().transform().position();
    const float yaw = Yaw();
    input().SetAxis("Joystick Move Y", -1.0f);
    RunFor(0.3f);
    input().SetAxis("Joystick Move Y", 0.0f);
    RunFor(0.3f);
    const Vec3 d = Hero().transform().position() - from;
    EXPECT_GT(Turned(yaw, Yaw()), 120.0f);
    EXPECT_LT(std::sqrt(d.x * d.x + d.z * d.z), 0.6f) << "turning, not walking";
}

TEST_F(PlayControlsTest, CrouchingBendsTheRobotDown) {
    Play(2);
    const float standing = HeadHeight();
    ASSERT_GT(standing, 1.2f);
    input().HoldKey(KeyCode::C);
    RunFor(0.8f);
    EXPECT_LT(HeadHeight(), standing * 0.85f);
    input().HoldKey(KeyCode::C, false);
    RunFor(1.0f);
    EXPECT_NEAR(HeadHeight(), standing, 0.05f);
}

}  // namespace
