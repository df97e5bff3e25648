// The touch controls through the window's input path: SDL finger events into DesktopInput,
// sampled by the engine at 60 frames a second, read as the named axes and buttons.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "engine/input/DesktopInput.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Screen.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

constexpr float kRadius = 100.0f;
// A screen of 1280 x 720: the stick on the left half, a jump button in the bottom-right corner,
// a HUD button at the top right; the rest of the right half looks around.
const Vec2 kJumpAt{1180, 620};
const Vec2 kHudButtonAt{1220, 40};

TouchTarget Layout(Vec2 p) {
    TouchTarget t;
    if (std::fabs(p.x - kJumpAt.x) < 60 && std::fabs(p.y - kJumpAt.y) < 60) {
        t.kind = TouchTarget::Kind::Button;
        t.button = "Jump";
    } else if (std::fabs(p.x - kHudButtonAt.x) < 40 && std::fabs(p.y - kHudButtonAt.y) < 40) {
        t.kind = TouchTarget::Kind::UI;
    } else if (p.x < 640) {
        t.kind = TouchTarget::Kind::Stick;
        t.stickRadius = kRadius;
    }
    return t;
}

// Finger positions travel as fractions of the window, so they come back within a rounding.
void ExpectAt(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

class TouchControlsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        MakeScene();
        Screen::SetSize(1280, 720);
        desk_.touchTargetAt() = Layout;
        Input::SetSource(&desk_);
    }
    void TearDown() override { Input::SetSource(&input()); }
    void Finger(Uint32 type, SDL_FingerID id, Vec2 at, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / 1280.0f;
        e.tfinger.y = at.y / 720.0f;
        desk_.HandleEvent(e);
    }
    void Down(SDL_FingerID id, Vec2 at) { Finger(SDL_FINGERDOWN, id, at); }
    void Move(SDL_FingerID id, Vec2 at) { Finger(SDL_FINGERMOTION, id, at); }
    void Up(SDL_FingerID id, Vec2 at) { Finger(SDL_FINGERUP, id, at); }
    // The mouse events SDL makes of the first finger.
    void TouchMouse(Uint32 type, Vec2 at, Vec2 rel = {}) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = SDL_TOUCH_MOUSEID;
            e.motion.x = static_cast<Sint32>(at.x);
            e.motion.y = static_cast<Sint32>(at.y);
            e.motion.xrel = static_cast<Sint32>(rel.x);
            e.motion.yrel = static_cast<Sint32>(rel.y);
        } else {
            e.button.which = SDL_TOUCH_MOUSEID;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(at.x);
            e.button.y = static_cast<Sint32>(at.y);
        }
        desk_.HandleEvent(e);
    }
    static float MoveX() { return Input::GetAxis("Joystick Move X"); }
    static float MoveY() { return Input::GetAxis("Joystick Move Y"); }
    DesktopInput desk_;
};

struct StickCase {
    const char* what;
    Vec2 push;  // pixels from where the thumb landed (+y down)
    float x, y;
    bool runs;
};

// Past a dead zone of 0.15 of the radius the push grows to 1 at the rim, in the thumb's direction.
TEST_F(TouchControlsTest, TheStickPushesTheMovementAxes) {
    const float half = (0.5f - TouchControls::kDeadZone) / (1.0f - TouchControls::kDeadZone);
    const Vec2 landing{300, 500};
    for (StickCase c : {StickCase{"resting", {0, 0}, 0, 0, false},
                        {"a wobble inside the dead zone", {10, -8}, 0, 0, false},
                        {"half way up", {0, -50}, 0, half, false},
                        {"half way left", {-50, 0}, -half, 0, false},
                        {"up to the rim", {0, -100}, 0, 1, true},
                        {"beyond the rim, right", {250, 0}, 1, 0, true},
                        {"diagonal at the rim", {60, -80}, 0.6f, 0.8f, true},
                        {"back, just inside the rim", {0, 85}, 0, -(0.85f - 0.15f) / 0.85f, false}}) {
        SCOPED_TRACE(c.what);
        Down(1, landing);
        Frames(1);
        EXPECT_FLOAT_EQ(MoveX(), 0.0f) << "the stick comes to where the thumb lands";
        EXPECT_FLOAT_EQ(MoveY(), 0.0f);
        Move(1, landing + c.push);
        Frames(1);
        EXPECT_NEAR(MoveX(), c.x, 1e-5f);
        EXPECT_NEAR(MoveY(), c.y, 1e-5f);
        EXPECT_EQ(Input::GetButton("Sprint"), c.runs);
        EXPECT_FALSE(Input::GetButton("Fire")) << "a touch fires nothing through the mouse's binding";
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "the stick does not look around";
        const TouchStickView view = Input::touchStick();
        EXPECT_TRUE(view.held);
        ExpectAt(view.centre, landing);
        Up(1, landing + c.push);
        Frames(1);
    }
}

// Lifting the thumb recentres the stick at once, and the stick's next landing starts afresh.
TEST_F(TouchControlsTest, ALiftedThumbRecentresTheStick) {
    Down(1, {200, 400});
    Move(1, {200, 300});
    Frames(3);
    ASSERT_NEAR(MoveY(), 1.0f, 1e-5f);
    ASSERT_TRUE(Input::GetButton("Sprint"));
    Up(1, {200, 300});
    Frames(1);
    EXPECT_FLOAT_EQ(MoveX(), 0.0f);
    EXPECT_FLOAT_EQ(MoveY(), 0.0f);
    EXPECT_FALSE(Input::GetButton("Sprint"));
    EXPECT_FALSE(Input::touchStick().held);
    EXPECT_TRUE(Input::clicks().empty()) << "the stick's thumb clicks nothing";
    Down(2, {500, 600});
    Move(2, {540, 600});
    Frames(1);
    EXPECT_NEAR(MoveX(), (0.4f - 0.15f) / 0.85f, 1e-5f);
    EXPECT_FLOAT_EQ(MoveY(), 0.0f);
    desk_.ReleaseAll();  // the window lost focus with the thumb down
    Frames(1);
    EXPECT_FLOAT_EQ(MoveX(), 0.0f);
}

// A thumb on the stick and a finger on a button, and a third looking around, all at once.
TEST_F(TouchControlsTest, FingersActAtOnce) {
    Down(1, {200, 500});
    Move(1, {200, 420});
    Frames(1);
    Down(2, kJumpAt);
    Down(3, {900, 300});
    Move(3, {930, 290});
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_NEAR(MoveY(), (0.8f - 0.15f) / 0.85f, 1e-5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30.0f * ControlMap::kTouchLookPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 10.0f * ControlMap::kTouchLookPerPixel) << "up is positive";
    Frames(1);
    EXPECT_FALSE(Input::GetButtonDown("Jump")) << "a held button is pressed once";
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "a still finger does not look";
    Up(2, kJumpAt);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_GT(MoveY(), 0.5f) << "the stick is held through the button's lift";
    // A second thumb on the stick's half looks around; the first keeps the stick.
    Down(4, {400, 300});
    Move(4, {380, 300});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -20.0f * ControlMap::kTouchLookPerPixel);
    ExpectAt(Input::touchStick().centre, {200, 500});
    for (SDL_FingerID id : {1, 3, 4}) Up(id, {0, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(MoveY(), 0.0f);
}

// A tap shorter than a frame still presses the button.
TEST_F(TouchControlsTest, ATapWithinOneFramePresses) {
    Down(1, kJumpAt);
    Up(1, kJumpAt);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));
    Frames(1);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
}

// SDL also reports the first finger as mouse events (and, when asked, the mouse as a finger):
// each touch counts once.
TEST_F(TouchControlsTest, ATouchCountsOnce) {
    // A tap on a HUD button: one click, where the finger lifts, and no "Fire".
    Down(1, kHudButtonAt);
    TouchMouse(SDL_MOUSEBUTTONDOWN, kHudButtonAt);
    Frames(1);
    EXPECT_FALSE(Input::GetButtonDown("Fire"));
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "a touch is a press of the screen for the intro's skip";
    Up(1, kHudButtonAt);
    TouchMouse(SDL_MOUSEBUTTONUP, kHudButtonAt);
    Frames(1);
    ASSERT_EQ(Input::clicks().size(), 1u);
    ExpectAt(Input::clicks()[0], kHudButtonAt);
    EXPECT_EQ(Input::device(), InputDevice::Touch);

    // A look drag: the finger's pixels only, not the mouse's copy of them as well.
    Down(2, {800, 400});
    TouchMouse(SDL_MOUSEBUTTONDOWN, {800, 400});
    Frames(1);
    Move(2, {850, 400});
    TouchMouse(SDL_MOUSEMOTION, {850, 400}, {50, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 50.0f * ControlMap::kTouchLookPerPixel);
    Up(2, {850, 400});
    TouchMouse(SDL_MOUSEBUTTONUP, {850, 400});
    Frames(1);
    EXPECT_TRUE(Input::clicks().empty()) << "a look drag clicks nothing";

    // Fingers SDL makes of a real mouse are the mouse's own business.
    Finger(SDL_FINGERDOWN, 0, {200, 500}, SDL_MOUSE_TOUCHID);
    Finger(SDL_FINGERMOTION, 0, {200, 400}, SDL_MOUSE_TOUCHID);
    Frames(1);
    EXPECT_FLOAT_EQ(MoveY(), 0.0f);
    Finger(SDL_FINGERUP, 0, {200, 400}, SDL_MOUSE_TOUCHID);
    // Unless the mouse is told to play a finger (a desktop without a touch screen).
    desk_.SetMouseIsTouch(true);
    Finger(SDL_FINGERDOWN, 0, {200, 500}, SDL_MOUSE_TOUCHID);
    Finger(SDL_FINGERMOTION, 0, {200, 400}, SDL_MOUSE_TOUCHID);
    SDL_Event real{};
    real.type = SDL_MOUSEBUTTONDOWN;
    real.button.button = SDL_BUTTON_LEFT;
    real.button.x = 200;
    real.button.y = 500;
    desk_.HandleEvent(real);
    Frames(1);
    EXPECT_NEAR(MoveY(), 1.0f, 1e-5f);
    EXPECT_FALSE(Input::GetButton("Fire")) << "its own button event is left out";
    EXPECT_EQ(Input::device(), InputDevice::Touch);
}

// A finger landing while play holds the pointer captured frees it (a touch screen keeps its
// pointer) and still fires nothing, however long it stays down.
TEST_F(TouchControlsTest, AFingerOnACapturedPointerFiresNothing) {
    desk_.SetPointerLocked(true);
    Down(1, {900, 300});
    Frames(1);
    desk_.SetPointerLocked(false);  // the window's answer to the touch screen
    for (int f = 0; f < 3; ++f) {
        Frames(1);
        EXPECT_FALSE(Input::GetButton("Fire"));
        EXPECT_TRUE(Input::GetMouseButton(0)) << "the screen is pressed";
    }
    Up(1, {900, 300});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

// Keys after touches: the keyboard is the device in use again.
TEST_F(TouchControlsTest, TheDeviceFollowsTheFingersAndTheKeys) {
    Down(1, {900, 300});
    Frames(1);
    EXPECT_EQ(Input::device(), InputDevice::Touch);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    desk_.HandleEvent(key);
    Frames(1);
    EXPECT_EQ(Input::device(), InputDevice::KeyboardMouse);
    Move(1, {910, 300});
    Frames(1);
    EXPECT_EQ(Input::device(), InputDevice::Touch);
    Up(1, {910, 300});
}

}  // namespace
