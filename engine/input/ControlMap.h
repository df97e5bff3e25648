// ControlMap: the one table that maps the devices (keyboard, mouse, game controller, the touch
// screen's on-screen stick, look area and buttons) to the named axes and buttons, keys and mouse
// buttons the game reads. DesktopInput gathers a DeviceState from SDL each frame; Apply turns it
// into the InputFrame the game sees.
#pragma once

#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Game controller buttons and axes, in the order of SDL's game controller API.
enum class PadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count, None = -1 };

// What the desktop devices did during one frame.
struct DeviceState {
    bool keys[static_cast<int>(KeyCode::Count)] = {};         // held at sampling
    bool keysPressed[static_cast<int>(KeyCode::Count)] = {};  // went down during the frame
    bool mouse[3] = {};
    bool mousePressed[3] = {};
    // The button's press began over the UI (a HUD button): it clicks the UI and stays a raw mouse
    // button, but drives no named button and no drag-look.
    bool mouseOnUI[3] = {};
    Vec2 mousePosition;   // pixels, origin top-left
    Vec2 mouseDelta;      // pixels moved during the frame (+y down, as the screen)
    float wheel = 0.0f;   // notches, + away from the user
    std::vector<Vec2> clicks;  // primary clicks and touches released during the frame
    bool pad[static_cast<int>(PadButton::Count)] = {};
    bool padPressed[static_cast<int>(PadButton::Count)] = {};
    float padAxes[static_cast<int>(PadAxis::Count)] = {};  // sticks -1..1 (+y down), triggers 0..1
    // The pointer is captured (relative mouse mode): every motion looks around and no press is
    // the UI's.
    bool pointerLocked = false;
    // Touch (TouchControls): the on-screen stick's deflection, -1..1 each past its dead zone
    // (+y up), and whether it is pushed to its rim; the pixels the look fingers moved during the
    // frame (+y down); the on-screen buttons held by a finger, and those pressed during the frame.
    // A finger is on the screen, and one landed during the frame: the raw primary mouse button
    // for whoever asks for any press (the intro's skip), never a mouse binding.
    bool touchDown = false;
    bool touchLanded = false;
    Vec2 touchStick;
    bool touchStickRim = false;
    Vec2 touchLook;
    std::vector<std::string> touchHeld;
    std::vector<std::string> touchPressed;
    InputDevice device = InputDevice::KeyboardMouse;  // the device used last
};

// A named button: held when any of its inputs is.
struct ButtonBinding {
    std::string name;
    std::vector<KeyCode> keys;
    std::vector<int> mouseButtons;  // 0 left, 1 right, 2 middle
    std::vector<PadButton> padButtons;
    PadAxis trigger = PadAxis::None;  // a trigger past kTriggerThreshold holds the button
    bool touch = false;               // an on-screen touch button of this name holds it
    bool touchStickRim = false;       // the touch stick pushed to its rim holds it
};

// A named axis: the sum of its inputs, clamped to [-1, 1] except for mouse motion and the wheel.
struct AxisBinding {
    std::string name;
    std::vector<KeyCode> negative, positive;  // keys give -1 / +1
    PadAxis stick = PadAxis::None;            // dead zone kStickDeadZone
    bool invertStick = false;                 // sticks report +y down; "up" axes invert
    int mouseAxis = -1;                       // 0 x, 1 y (up positive): motion while a button is held or the pointer is captured
    float wheelScale = 0.0f;                  // per wheel notch
    int touchStick = -1;                      // 0 x, 1 y (up positive) of the on-screen stick
    bool touchLook = false;                   // the look fingers' drags, as mouseAxis reads the mouse
};

// A key that a controller button also presses (the controller's Back acts as Escape).
struct KeyBinding {
    KeyCode key;
    std::vector<PadButton> padButtons;
};

class ControlMap {
public:
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kTriggerThreshold = 0.5f;
    // Mouse axes per pixel moved.
    static constexpr float kMousePerPixel = 0.1f;
    // Look axes per pixel a finger drags on a touch screen.
    static constexpr float kTouchLookPerPixel = 0.1f;
    // Wheel axis per notch.
    static constexpr float kWheelPerNotch = 0.1f;

    std::vector<ButtonBinding> buttons;
    std::vector<AxisBinding> axes;
    std::vector<KeyBinding> keys;

    // The game's controls (the README's Controls table).
    static const ControlMap& Default();
    // Fills `frame` from one frame of device state.
    void Apply(const DeviceState& state, InputFrame& frame) const;
    // The table as Markdown: one row per name with its keyboard/mouse and controller inputs.
    std::string MarkdownTable() const;
};

}  // namespace engine
