// The gameplay scene played on a touch screen: SDL finger events through the window's input
// path (DesktopInput with the UI's touch hit test) at 60 frames a second over the 50 Hz physics
// step. The thumb walks the hero with the stick, fingers jump, punch, aim and fire on the
// on-screen buttons, two at once, and the controls leave for the keyboard and the pause menu.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "content/Hud.h"
#include "content/PresentationLevelIntro.h"
#include "content/TouchHud.h"
#include "engine/animation/Animator.h"
#include "engine/input/DesktopInput.h"
#include "engine/kits/ObjectPool.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchHitTest.h"
#include "engine/ui/TouchStick.h"
#include "engine/ui/UIEventSystem.h"
#include "hero/HeroWebSwing.h"
#include "hero/Manager.h"
#include "hero/aimNshoot.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

class TouchPlayTest : public content_test::GamePlayTest {
protected:
    void SetUp() override {
        GamePlayTest::SetUp();
        desk_.touchTargetAt() = [this](Vec2 p) { return TouchTargetAt(scene(), p); };
        Input::SetSource(&desk_);
    }
    void TearDown() override {
        Input::SetSource(&input());
        GamePlayTest::TearDown();
    }
    void Finger(Uint32 type, SDL_FingerID id, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / static_cast<float>(Screen::width());
        e.tfinger.y = at.y / static_cast<float>(Screen::height());
        desk_.HandleEvent(e);
    }
    void Down(SDL_FingerID id, Vec2 at) { Finger(SDL_FINGERDOWN, id, at); }
    void Move(SDL_FingerID id, Vec2 at) { Finger(SDL_FINGERMOTION, id, at); }
    void Up(SDL_FingerID id, Vec2 at) { Finger(SDL_FINGERUP, id, at); }
    // A finger's tap: down in one frame, up in the next, as a quick person taps.
    void Tap(SDL_FingerID id, Vec2 at) {
        Down(id, at);
        Frames(1);
        Up(id, at);
        Frames(2);
    }
    // The centre of a shown element, in screen pixels.
    Vec2 CentreOf(const std::string& name) {
        SceneObject* o = scene().Find(name);
        UIRect* r = o ? o->GetComponent<UIRect>() : nullptr;
        std::optional<Rect> at = r ? UIEventSystem::ScreenRect(*r) : std::nullopt;
        if (!at) {
            ADD_FAILURE() << name << " is not shown";
            return {};
        }
        return {at->x + at->width * 0.5f, at->y + at->height * 0.5f};
    }
    bool Shown(const char* name) {
        SceneObject* o = scene().FindIncludingInactive(name);
        return o && o->activeInHierarchy();
    }
    bool ControlsShown() { return Shown(content::hud::kTouchCanvas) && Shown(content::hud::kTouchButtons); }
    bool ControlsHidden() { return !Shown(content::hud::kTouchCanvas) && !Shown(content::hud::kTouchButtons); }
    SceneObject& Hero() { return *Manager::Instance->PlayerRobot; }
    Vec3 HeroAt() { return Hero().transform().position(); }
    // Story level 2 with its briefing read and closed by a tap on its OK button.
    void PlayByTouch() {
        Start(2, GameModes::Story, 2);
        EXPECT_TRUE(ControlsHidden()) << "no touch yet";
        RunFor(5.5f);
        const Vec2 ok = CentreOf("OkButton");
        Down(9, ok);
        Frames(1);
        EXPECT_EQ(Input::device(), InputDevice::Touch);
        EXPECT_TRUE(ControlsHidden()) << "not over the briefing";
        Up(9, ok);
        Frames(2);
        ASSERT_EQ(scene().Find("InstructionPanel"), nullptr) << "the tap on OK closed the briefing";
        RunFor(0.5f);
        ASSERT_TRUE(ControlsShown());
    }
    // Where a thumb lands on the stick's half, and how far its rim is, in screen pixels.
    Vec2 StickLanding() { return {Screen::width() * 0.22f, Screen::height() * 0.7f}; }
    float StickRadius() {
        SceneObject* o = scene().Find(content::hud::kTouchStick);
        TouchStick* s = o ? o->GetComponent<TouchStick>() : nullptr;
        return s ? s->Target().stickRadius : 0.0f;
    }
    DesktopInput desk_;
};

TEST_F(TouchPlayTest, TheThumbWalksAndFingersJumpAndPunchAtOnce) {
    PlayByTouch();
    const Vec3 start = HeroAt();
    const Vec3 forward = Hero().transform().forward();
    const float radius = StickRadius();
    ASSERT_GT(radius, 0.0f);
    const Vec2 landing = StickLanding();

    // Half way up the stick walks; at the rim the hero runs.
    Down(1, landing);
    Move(1, landing + Vec2{0, -radius * 0.5f});
    RunFor(1.0f);
    EXPECT_GT(Input::GetAxis("Joystick Move Y"), 0.3f);
    EXPECT_FALSE(Input::GetButton("Sprint"));
    const float walked = Dot(HeroAt() - start, forward);
    EXPECT_GT(walked, 0.5f) << "the stick walks the hero forward";
    Move(1, landing + Vec2{0, -radius});
    const Vec3 runFrom = HeroAt();
    RunFor(1.0f);
    EXPECT_TRUE(Input::GetButton("Sprint"));
    const float ran = Dot(HeroAt() - runFrom, forward);
    EXPECT_GT(ran, walked * 1.3f) << "at the rim the hero runs";

    // A second finger jumps while the thumb keeps running.
    const float ground = HeroAt().y;
    Tap(2, CentreOf(content::hud::kJumpTouchButton));
    float peak = ground;
    for (int f = 0; f < 40; ++f) {
        Frames(1);
        peak = std::max(peak, HeroAt().y);
    }
    EXPECT_GT(peak - ground, 0.5f) << "the jump button jumps";
    EXPECT_GT(Input::GetAxis("Joystick Move Y"), 0.9f) << "the thumb held the stick through the jump";
    RunFor(1.0f);  // landed

    // The thumb lifts: the stick recentres and the hero stops.
    Up(1, landing + Vec2{0, -radius});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move Y"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move X"), 0.0f);
    RunFor(1.0f);
    const Vec3 stopped = HeroAt();
    RunFor(0.5f);
    EXPECT_LT(Distance(HeroAt(), stopped), 0.2f) << "a released stick stands the hero still";

    // The punch button strikes.
    Animator* anim = Hero().GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    Tap(3, CentreOf(content::hud::kPunchTouchButton));
    bool struck = false;
    for (int f = 0; f < 30 && !struck; ++f) {
        struck = anim->GetCurrentAnimatorStateInfo(0).IsName("Melee1");
        Frames(1);
    }
    EXPECT_TRUE(struck) << "the punch button starts a melee attack";
}

// A touch anywhere skips the fly-over, as any key or click does, even on the stick's half.
TEST_F(TouchPlayTest, ATouchSkipsTheFlyOver) {
    Start(1, GameModes::Story, 10);
    ASSERT_TRUE(Shown(content::kCutSceneName));
    Tap(1, StickLanding());
    EXPECT_FALSE(Shown(content::kCutSceneName));
    EXPECT_TRUE(Shown(content::kIntroProjectName));
}

// In the air a finger held on the web button swings; lifting it lets go.
TEST_F(TouchPlayTest, AHeldWebButtonSwingsUntilTheFingerLifts) {
    PlayByTouch();
    HeroWebSwing* web = Hero().GetComponent<HeroWebSwing>();
    ASSERT_NE(web, nullptr);
    const Vec2 landing = StickLanding();
    Down(1, landing);
    Move(1, landing + Vec2{0, -StickRadius()});
    RunFor(0.5f);
    Tap(2, CentreOf(content::hud::kJumpTouchButton));
    RunFor(0.2f);
    ASSERT_TRUE(web->FindAnchor().has_value()) << "the avenue's buildings are in the web's reach";
    const Vec2 at = CentreOf(content::hud::kSwingTouchButton);
    Down(3, at);
    Frames(2);
    EXPECT_TRUE(web->swinging()) << "the held web button swings";
    RunFor(0.5f);
    EXPECT_TRUE(web->swinging()) << "held, it keeps swinging";
    Up(3, at);
    Frames(2);
    EXPECT_FALSE(web->swinging()) << "the lifted finger lets go";
    Up(1, landing);
}

// The HUD's own aim and fire buttons answer a tap once, with the stick held.
TEST_F(TouchPlayTest, TapsAimAndFireWhileTheThumbHoldsTheStick) {
    PlayByTouch();
    RunFor(0.5f);
    const Vec2 landing = StickLanding();
    Down(1, landing);
    Move(1, landing + Vec2{StickRadius() * 0.5f, 0});
    Frames(2);
    Tap(2, CentreOf("AimButton"));
    RunFor(0.5f);
    ASSERT_TRUE(aimNshoot::Aiming()) << "the aim button aims";
    EXPECT_FALSE(Shown(content::hud::kJumpTouchButton)) << "no jump while aiming";
    EXPECT_FALSE(Shown(content::hud::kSwingTouchButton));
    EXPECT_TRUE(Shown(content::hud::kPunchTouchButton));
    EXPECT_EQ(scene().Find("HeroBullet"), nullptr);
    Tap(3, CentreOf("FireButton"));
    SceneObject* bullet = scene().Find("HeroBullet");
    ASSERT_NE(bullet, nullptr) << "the fire button fires";
    EXPECT_TRUE(PoolManager::Get("VBullet").IsSpawned(bullet));
    EXPECT_TRUE(aimNshoot::Aiming()) << "a tap on fire does not also reach the aim";
    Tap(4, CentreOf("AimButton"));
    RunFor(0.5f);
    EXPECT_FALSE(aimNshoot::Aiming());
    EXPECT_TRUE(Shown(content::hud::kJumpTouchButton) && Shown(content::hud::kSwingTouchButton));
    Up(1, landing);
}

// The controls show only while the touch screen is the device in use, never over the pause menu.
TEST_F(TouchPlayTest, TheControlsLeaveForTheKeyboardAndThePauseMenu) {
    PlayByTouch();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    desk_.HandleEvent(key);
    Frames(2);
    EXPECT_EQ(Input::device(), InputDevice::KeyboardMouse);
    EXPECT_TRUE(ControlsHidden()) << "hidden for the keyboard";
    const Vec3 from = HeroAt();
    RunFor(1.0f);
    EXPECT_GT(Distance(HeroAt(), from), 0.5f) << "W walks as before";
    key.type = SDL_KEYUP;
    desk_.HandleEvent(key);
    Frames(1);

    // A touch brings them back; the pause button's tap hides them under the pause menu.
    Tap(1, {Screen::width() * 0.75f, Screen::height() * 0.5f});
    EXPECT_TRUE(ControlsShown());
    Tap(2, CentreOf(content::hud::kPauseButton));
    ASSERT_TRUE(Controller().Game_Elements.PauseMenu->activeInHierarchy());
    EXPECT_TRUE(ControlsHidden()) << "never over the pause menu";
    Tap(3, CentreOf("ResumeButton"));
    EXPECT_TRUE(ControlsShown());

    // In the car the stick stays and the buttons on foot go with the robot's HUD.
    Tap(4, CentreOf(content::hud::kTransformButton));
    RunFor(4.0f);
    ASSERT_TRUE(Manager::Instance->PlayerCar->activeInHierarchy());
    EXPECT_TRUE(Shown(content::hud::kTouchCanvas));
    EXPECT_FALSE(Shown(content::hud::kTouchButtons));
}

}  // namespace
