// The desktop control table: keys, mouse and controller to the names the game reads.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/ControlMap.h"
#include "engine/input/DesktopInput.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Checks how raw device state becomes the axes and buttons the game reads, at two depths. The
// ControlMap tests fill a DeviceState by hand and pass it through this function, which runs the
// default table over a fresh InputFrame, so no axis or button of an earlier call is left in the
// result. The DesktopInput tests build SDL events instead and hand them to a DesktopInput
// installed as the input source. They send the events first, then run Frames, then read Input, and
// how many frames pass between two checks is often the point of the test.
InputFrame Apply(const DeviceState& s) {
    InputFrame f;
    ControlMap::Default().Apply(s, f);
    return f;
}

// One row of the key table. The test compares value only when name turns out to be an axis; for a
// button it checks just that the name is held.
struct KeyCase {
    KeyCode key;
    const char* name;  // axis or button
    float value;       // axis value; 1 for a held button
};

class KeyToName : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyToName, HeldKeyDrivesItsName) {
    const KeyCase& c = GetParam();
    DeviceState s;
    s.keys[static_cast<int>(c.key)] = true;
    InputFrame f = Apply(s);
    // The frame itself tells axes from buttons: a name found among the axes is compared by value,
    // and one that is not must be a held button. An axis missing from the frame therefore fails
    // too, because its name is not among the buttons.
    auto axis = f.axes.find(c.name);
    if (axis != f.axes.end()) {
        EXPECT_FLOAT_EQ(axis->second, c.value) << Input::KeyName(c.key);
    } else {
        EXPECT_TRUE(f.buttonsHeld.count(c.name)) << Input::KeyName(c.key) << " -> " << c.name;
    }
    // A key bound to a name still arrives as a plain key, so code that asks for the key itself
    // keeps working.
    EXPECT_TRUE(f.keysHeld.count(static_cast<int>(c.key)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyToName,
    ::testing::Values(KeyCase{KeyCode::W, "Joystick Move Y", 1}, KeyCase{KeyCode::UpArrow, "Joystick Move Y", 1},
                      KeyCase{KeyCode::S, "Joystick Move Y", -1}, KeyCase{KeyCode::DownArrow, "Joystick Move Y", -1},
                      KeyCase{KeyCode::A, "Joystick Move X", -1}, KeyCase{KeyCode::LeftArrow, "Joystick Move X", -1},
                      KeyCase{KeyCode::D, "Joystick Move X", 1}, KeyCase{KeyCode::RightArrow, "Joystick Move X", 1},
                      KeyCase{KeyCode::Space, "Jump", 1}, KeyCase{KeyCode::F, "Fire2", 1},
                      KeyCase{KeyCode::LeftShift, "Sprint", 1}, KeyCase{KeyCode::Z, "Zoom", 1},
                      KeyCase{KeyCode::Q, "Swing", 1}));

TEST(ControlMap, OpposingKeysCancelAndArrowsDoNotAddToLetters) {
    DeviceState s;
    // Two keys for the same direction count as one: W and the up arrow together give 1, not 2.
    s.keys[static_cast<int>(KeyCode::W)] = s.keys[static_cast<int>(KeyCode::UpArrow)] = true;
    // A pulls to -1 and D to 1, so held together they leave the axis at 0.
    s.keys[static_cast<int>(KeyCode::A)] = s.keys[static_cast<int>(KeyCode::D)] = true;
    InputFrame f = Apply(s);
    EXPECT_FLOAT_EQ(f.axes["Joystick Move Y"], 1.0f);
    EXPECT_FLOAT_EQ(f.axes["Joystick Move X"], 0.0f);
}

TEST(ControlMap, MouseButtonsAndDragLook) {
    DeviceState s;
    s.mouseDelta = {10, -5};  // right and up, in screen pixels
    InputFrame idle = Apply(s);
    EXPECT_FLOAT_EQ(idle.axes["Mouse X"], 0.0f);  // moving without a button does not look
    // The same movement is applied again with only the button changed, so the look that follows
    // comes from the button.
    s.mouse[1] = true;
    InputFrame drag = Apply(s);
    // A pixel is worth 0.1: 10 pixels right give 1.0. Screen y grows downward and the axis grows
    // upward, so -5 pixels give +0.5.
    EXPECT_FLOAT_EQ(drag.axes["Mouse X"], 1.0f);
    EXPECT_FLOAT_EQ(drag.axes["Mouse Y"], 0.5f);
    EXPECT_TRUE(drag.buttonsHeld.count("Zoom"));
    EXPECT_TRUE(drag.mouseHeld[1]);
    s.mouseOnUI[1] = true;  // the press began on a HUD button: no aim toggle, no look
    InputFrame hud = Apply(s);
    EXPECT_FALSE(hud.buttonsHeld.count("Zoom"));
    EXPECT_FLOAT_EQ(hud.axes["Mouse X"], 0.0f);
    // The UI takes away the named button and the look, while the raw mouse button still reads as
    // held.
    EXPECT_TRUE(hud.mouseHeld[1]);
    // Starts over, or the right button, its UI mark and the old movement would leak into the
    // firing case.
    s = {};
    // Held and pressed are separate flags, and both are set here because the checks below want
    // "Fire" both held and tapped.
    s.mouse[0] = s.mousePressed[0] = true;
    s.wheel = 2;
    InputFrame fire = Apply(s);
    EXPECT_TRUE(fire.buttonsHeld.count("Fire"));
    EXPECT_TRUE(fire.buttonsTapped.count("Fire"));
    // Each wheel step is worth 0.1, so 2 steps give 0.2.
    EXPECT_FLOAT_EQ(fire.axes["Mouse ScrollWheel"], 0.2f);
}

TEST(ControlMap, ControllerSticksTriggersAndButtons) {
    DeviceState s;
    // The stick's y is negative when pushed up, and the movement axis is positive for forward, so
    // the sign turns over on the way.
    s.padAxes[static_cast<int>(PadAxis::LeftY)] = -1.0f;  // pushed up
    s.padAxes[static_cast<int>(PadAxis::LeftX)] = 0.1f;   // inside the dead zone
    s.padAxes[static_cast<int>(PadAxis::RightX)] = 0.6f;
    s.padAxes[static_cast<int>(PadAxis::TriggerRight)] = 0.8f;
    s.padAxes[static_cast<int>(PadAxis::TriggerLeft)] = 0.3f;  // not far enough
    s.pad[static_cast<int>(PadButton::A)] = s.pad[static_cast<int>(PadButton::X)] = true;
    s.pad[static_cast<int>(PadButton::LeftStick)] = true;
    // Back and RightShoulder are the two buttons with padPressed set as well; the tapped checks
    // below look for "Swing" and Escape.
    s.pad[static_cast<int>(PadButton::Back)] = s.padPressed[static_cast<int>(PadButton::Back)] = true;
    s.pad[static_cast<int>(PadButton::B)] = true;
    s.pad[static_cast<int>(PadButton::RightShoulder)] = s.padPressed[static_cast<int>(PadButton::RightShoulder)] = true;
    InputFrame f = Apply(s);
    EXPECT_FLOAT_EQ(f.axes["Joystick Move Y"], 1.0f);
    EXPECT_FLOAT_EQ(f.axes["Joystick Move X"], 0.0f);
    // What is left past the dead zone is stretched to the full range: (0.6 - 0.2) / (1 - 0.2) =
    // 0.5.
    EXPECT_FLOAT_EQ(f.axes["Mouse X"], 0.5f);  // 0.6 past a 0.2 dead zone
    for (const char* b : {"Fire", "Jump", "Fire2", "Sprint", "Swing"}) EXPECT_TRUE(f.buttonsHeld.count(b)) << b;
    EXPECT_TRUE(f.buttonsTapped.count("Swing"));
    EXPECT_FALSE(f.keysHeld.count(static_cast<int>(KeyCode::Q))) << "the web is a named button, not the key Q";
    // The left trigger at 0.3 stays below its threshold, while the right one at 0.8 counts as
    // pressed.
    EXPECT_FALSE(f.buttonsHeld.count("Zoom"));
    EXPECT_TRUE(f.keysHeld.count(static_cast<int>(KeyCode::Escape)));
    EXPECT_TRUE(f.keysTapped.count(static_cast<int>(KeyCode::Escape)));
    EXPECT_TRUE(f.keysHeld.count(static_cast<int>(KeyCode::C)));
}

TEST(ControlMap, TableNamesEveryInputOnce) {
    std::string t = ControlMap::Default().MarkdownTable();
    // The names are searched with their quotes, so that "Fire" does not also match the start of
    // "Fire2".
    for (const char* name : {"\"Joystick Move X\"", "\"Joystick Move Y\"", "\"Mouse X\"", "\"Mouse Y\"",
                             "\"Mouse ScrollWheel\"", "\"Jump\"", "\"Fire\"", "\"Fire2\"", "\"Sprint\"", "\"Zoom\"",
                             "\"Swing\""}) {
        size_t at = t.find(name);
        // This has to stop the test: with no match, at + 1 would wrap round to 0 and the next
        // search would start from the beginning.
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(t.find(name, at + 1), std::string::npos) << name;
    }
    EXPECT_NE(t.find("Android back key"), std::string::npos);
}

TEST(ControlMap, ACapturedPointerLooksWithoutAButton) {
    DeviceState s;
    s.mouseDelta = {10, -5};
    // The lock stands in for the held button; the scale and the flipped y are those of a drag.
    s.pointerLocked = true;
    InputFrame f = Apply(s);
    EXPECT_FLOAT_EQ(f.axes["Mouse X"], 1.0f);
    EXPECT_FLOAT_EQ(f.axes["Mouse Y"], 0.5f);
}

TEST(ControlMap, ControllerButtonsReachTheKeysOfTheCarAndConfirm) {
    DeviceState s;
    for (PadButton b : {PadButton::Y, PadButton::Start}) s.pad[static_cast<int>(b)] = true;
    InputFrame f = Apply(s);
    for (KeyCode k : {KeyCode::T, KeyCode::Return})
        EXPECT_TRUE(f.keysHeld.count(static_cast<int>(k))) << Input::KeyName(k);
}

struct ScancodeCase {
    SDL_Scancode code;
    KeyCode key;
};

TEST(DesktopInput, ScancodesMapToTheGamesKeys) {
    // Escape and the Android back key share one KeyCode, and a key the game has no use for gives
    // None. SDL places the scancode of 0 after that of 9, so both ends of the digit row are tried.
    for (ScancodeCase c : {ScancodeCase{SDL_SCANCODE_W, KeyCode::W}, {SDL_SCANCODE_A, KeyCode::A},
                           {SDL_SCANCODE_S, KeyCode::S}, {SDL_SCANCODE_D, KeyCode::D}, {SDL_SCANCODE_Q, KeyCode::Q},
                           {SDL_SCANCODE_E, KeyCode::E}, {SDL_SCANCODE_C, KeyCode::C},
                           {SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
                           {SDL_SCANCODE_LALT, KeyCode::LeftAlt}, {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
                           {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift}, {SDL_SCANCODE_SPACE, KeyCode::Space},
                           {SDL_SCANCODE_0, KeyCode::Alpha0}, {SDL_SCANCODE_9, KeyCode::Alpha9},
                           {SDL_SCANCODE_F11, KeyCode::F11}, {SDL_SCANCODE_CAPSLOCK, KeyCode::None}})
        EXPECT_EQ(DesktopInput::KeyFromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);
}

class DesktopInputTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        MakeScene();
        Input::SetSource(&desk_);
    }
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        desk_.HandleEvent(e);
    }
    // The event starts zeroed, so its which field stays 0 and the press counts as a real mouse,
    // not as SDL's copy of a touch.
    void Mouse(Uint8 button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        desk_.HandleEvent(e);
    }
    // The pointer's position stays fixed and only the relative movement varies, as that is what
    // the look tests need.
    void Motion(int dx, int dy, bool touch = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = touch ? SDL_TOUCH_MOUSEID : 0;
        e.motion.x = 640;
        e.motion.y = 360;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        desk_.HandleEvent(e);
    }
    void Pad(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        desk_.HandleEvent(e);
    }
    DesktopInput desk_;
};

TEST_F(DesktopInputTest, EventsReachTheNamedInputsThroughTheFrame) {
    Key(SDL_SCANCODE_W, true);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move Y"), 1.0f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    Frames(1);
    // A press is an edge that lasts one frame; the key goes on reading as held.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    Key(SDL_SCANCODE_W, false);
    // A tap shorter than a frame still reads as a press.
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_SPACE, false);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move Y"), 0.0f);
    Frames(1);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
}

TEST_F(DesktopInputTest, LeftReleaseIsAClickWhereThePointerIsAndFocusLossReleasesAll) {
    desk_.SetPixelRatio(2.0f);  // a high-density display
    Mouse(SDL_BUTTON_LEFT, true, 100, 50);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::clicks().empty());
    // The release is away from the press on purpose: the click takes the release's place, and the
    // pixel ratio of 2 turns (110, 60) into (220, 120).
    Mouse(SDL_BUTTON_LEFT, false, 110, 60);
    Frames(1);
    ASSERT_EQ(Input::clicks().size(), 1u);
    EXPECT_EQ(Input::clicks()[0], (Vec2{220, 120}));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // A press that begins over the UI clicks it and fires nothing.
    desk_.pointerOverUI = [](Vec2 p) { return p.x < 100; };
    Mouse(SDL_BUTTON_LEFT, true, 10, 10);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetButtonDown("Fire"));
    Mouse(SDL_BUTTON_LEFT, false, 10, 10);
    // The release and a new press fall in the same frame. The click of the first and the "Fire" of
    // the second must both come through, so the UI mark belongs to one press and does not outlast
    // it.
    Mouse(SDL_BUTTON_LEFT, true, 300, 10);  // the next press, over the world, fires
    Frames(1);
    EXPECT_EQ(Input::clicks().size(), 1u);
    EXPECT_TRUE(Input::GetButtonDown("Fire"));
    Mouse(SDL_BUTTON_LEFT, false, 300, 10);

    Key(SDL_SCANCODE_LSHIFT, true);
    Frames(1);
    EXPECT_TRUE(Input::GetButton("Sprint"));
    desk_.ReleaseAll();  // the window lost focus with the key down
    Frames(1);
    EXPECT_FALSE(Input::GetButton("Sprint"));
    // Letting go of everything still gives the next frame a proper release edge, so code waiting
    // for the button to come up is told.
    EXPECT_TRUE(Input::GetButtonUp("Sprint"));
}

// In play the window captures the pointer: it looks around without a button, its presses fire
// and aim wherever it is, and the UI neither sees it nor gets clicks from it.
TEST_F(DesktopInputTest, ACapturedPointerLooksFiresAndClicksNothing) {
    desk_.pointerOverUI = [](Vec2) { return true; };  // as if a HUD button were under it
    desk_.SetPointerLocked(true);
    Motion(20, 0);
    Frames(1);
    // 20 pixels at 0.1 each, with no mouse button down.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
    EXPECT_LT(Input::mousePosition().x, 0.0f) << "no pointer on screen for the UI to hover";
    Mouse(SDL_BUTTON_LEFT, true, 1200, 40);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Fire"));
    Mouse(SDL_BUTTON_LEFT, false, 1200, 40);
    Frames(1);
    EXPECT_TRUE(Input::clicks().empty());
    Mouse(SDL_BUTTON_RIGHT, true, 1200, 40);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Zoom"));
    Mouse(SDL_BUTTON_RIGHT, false, 1200, 40);

    // Freed (a pause menu): motion alone no longer looks, and a release is a click again.
    desk_.SetPointerLocked(false);
    // The hook would claim the whole screen for the UI; it is cleared so that the press below is
    // an ordinary one.
    desk_.pointerOverUI = nullptr;
    Motion(20, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    // Press and release reach the same frame and still make one click.
    Mouse(SDL_BUTTON_LEFT, true, 300, 200);
    Mouse(SDL_BUTTON_LEFT, false, 300, 200);
    Frames(1);
    EXPECT_EQ(Input::clicks().size(), 1u);
}

// The prompts follow the device the player touched last.
TEST_F(DesktopInputTest, TheDeviceInUseIsTheOneUsedLast) {
    // Before any event the keyboard and mouse are taken as the device in use.
    Frames(1);
    EXPECT_EQ(Input::device(), InputDevice::KeyboardMouse);
    Pad(SDL_CONTROLLER_BUTTON_A, true);
    Frames(1);
    EXPECT_EQ(Input::device(), InputDevice::Controller);
    Pad(SDL_CONTROLLER_BUTTON_A, false);
    Frames(3);
    EXPECT_EQ(Input::device(), InputDevice::Controller) << "it stays until another is used";
    // A mouse event that SDL made from a touch counts as touch, not as the mouse.
    Motion(3, 0, /*touch=*/true);
    Frames(1);
    EXPECT_EQ(Input::device(), InputDevice::Touch);
    Key(SDL_SCANCODE_W, true);
    Frames(1);
    EXPECT_EQ(Input::device(), InputDevice::KeyboardMouse);
    Key(SDL_SCANCODE_W, false);
}

}  // namespace
