/*
 * Gathers SDL events into one DeviceState and hands it to ControlMap::Apply once per frame.
 * HandleEvent updates what is held and adds up what happened since the last sample: presses,
 * clicks, motion and wheel notches. Sample then applies the state and clears only that second
 * kind, so a frame's events must be handled before its Sample. Finger events go through touch_,
 * which works on the same state, and a gesture SDL reports both as mouse and as touch is taken
 * from one of them only.
 */
#include "engine/input/DesktopInput.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"

namespace engine {

// HandleEvent uses SDL's button and axis numbers directly as indices into the state arrays. Adding
// or removing an enumerator ahead of these two stops the build.
static_assert(static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
              "PadButton follows SDL's game controller buttons");
static_assert(static_cast<int>(PadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
              "PadAxis follows SDL's game controller axes");

DesktopInput::DesktopInput(const ControlMap& map) : map_(map) {}

DesktopInput::~DesktopInput() {
    // HandleEvent sets pad_ back to null when the controller is unplugged, so it is not closed
    // twice.
    if (pad_) SDL_GameControllerClose(pad_);
}

// Scancodes name a key's place on the keyboard, not its letter, so movement keys stay together on
// other layouts. The range cases need KeyCode's letters, digits 1 to 9 and function keys to be
// consecutive: D is 3 past A in both. Unmapped keys give None, which HandleEvent ignores.
KeyCode DesktopInput::KeyFromScancode(SDL_Scancode c) {
    if (c >= SDL_SCANCODE_A && c <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - SDL_SCANCODE_A));
    if (c >= SDL_SCANCODE_1 && c <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (c - SDL_SCANCODE_1));
    if (c >= SDL_SCANCODE_F1 && c <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (c - SDL_SCANCODE_F1));
    switch (c) {
        // SDL places 0 after 9, outside the range from 1 to 9 above.
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // Android's back key
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        default: return KeyCode::None;
    }
}

namespace {
// A stick or trigger pushed this far counts as using the controller (resting sticks drift).
constexpr float kPadActivity = 0.5f;
// Where the UI is told the pointer is while it is captured: off every element.
const Vec2 kNoPointer{-1.0f, -1.0f};
}  // namespace

void DesktopInput::SetPointerLocked(bool locked) {
    // A repeated call with the same value must do nothing, or calling this every frame would throw
    // away pending clicks.
    if (state_.pointerLocked == locked) return;
    state_.pointerLocked = locked;
    // Nothing pressed before the change counts as a click or a UI press after it.
    state_.clicks.clear();
    // A button still held from a press on the UI drives its named button from here on.
    for (bool& onUI : state_.mouseOnUI) onUI = false;
    // After unlocking, the position stays off screen until the next mouse motion or button event
    // brings a real one.
    if (locked) state_.mousePosition = kNoPointer;
}

void DesktopInput::HandleEvent(const SDL_Event& e) {
    // Buttons other than these three give -1 and are dropped, as the state has three slots.
    auto mouseIndex = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode k = KeyFromScancode(e.key.keysym.scancode);
            if (k == KeyCode::None) break;
            int i = static_cast<int>(k);
            bool down = e.type == SDL_KEYDOWN;
            // A held key keeps sending repeated key-down events; only the first counts as a press.
            if (down && !e.key.repeat) state_.keysPressed[i] = true;
            state_.keys[i] = down;
            if (down) state_.device = InputDevice::KeyboardMouse;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers SDL makes of the mouse are the mouse's, unless the mouse plays a finger.
            if ((e.tfinger.touchId == SDL_MOUSE_TOUCHID) != mouseIsTouch_) break;
            // SDL gives finger positions as fractions of the window, so 0.5 on a screen 1920
            // pixels wide becomes 960.
            const Vec2 at{e.tfinger.x * static_cast<float>(Screen::width()),
                          e.tfinger.y * static_cast<float>(Screen::height())};
            const int64_t finger = static_cast<int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) touch_.Down(finger, at, state_);
            else if (e.type == SDL_FINGERMOTION) touch_.Move(finger, at, state_);
            else touch_.Up(finger, at, state_);
            break;
        }
        case SDL_MOUSEMOTION:
            // The mouse events SDL makes of a touch: the finger events above have it already.
            if (e.motion.which == SDL_TOUCH_MOUSEID || mouseIsTouch_) {
                // Notes that touch is in use but leaves position and motion alone, or one finger
                // would act twice.
                if (!mouseIsTouch_) state_.device = InputDevice::Touch;
                break;
            }
            state_.device = InputDevice::KeyboardMouse;
            if (!state_.pointerLocked)
                state_.mousePosition = {static_cast<float>(e.motion.x) * pixelRatio_,
                                        static_cast<float>(e.motion.y) * pixelRatio_};
            // Summed because several motion events can arrive in one frame: 3 and then 4 pixels
            // make 7. This goes on while the pointer is captured, when only the position is
            // frozen.
            state_.mouseDelta = state_.mouseDelta + Vec2{static_cast<float>(e.motion.xrel) * pixelRatio_,
                                                         static_cast<float>(e.motion.yrel) * pixelRatio_};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int m = mouseIndex(e.button.button);
            if (m < 0) break;
            if (e.button.which == SDL_TOUCH_MOUSEID || mouseIsTouch_) break;
            state_.device = InputDevice::KeyboardMouse;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (state_.pointerLocked) {
                // A captured pointer has no place on screen: presses fire and aim, never click.
                if (down) state_.mousePressed[m] = true;
                state_.mouse[m] = down;
                break;
            }
            // Set before the UI is asked, so the test uses the place of this press and not that of
            // the last motion.
            state_.mousePosition = {static_cast<float>(e.button.x) * pixelRatio_, static_cast<float>(e.button.y) * pixelRatio_};
            if (down) {
                state_.mousePressed[m] = true;
                // Decided at the press and kept until after the release, so dragging off a HUD
                // button does not start firing. With no pointerOverUI set, the press belongs to
                // the game.
                state_.mouseOnUI[m] = pointerOverUI && pointerOverUI(state_.mousePosition);
            }
            // A click happens on release, where the pointer is then (as a tap on a touch screen).
            if (!down && m == 0 && state_.mouse[0]) state_.clicks.push_back(state_.mousePosition);
            // Updated last because the click test above needs the value from before the release. A
            // release with no recorded press, as after ReleaseAll, makes no click.
            state_.mouse[m] = down;
            break;
        }
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY;
            // Flipped scrolling reports the opposite sign; turning it back keeps + as away from
            // the user.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            state_.wheel += y;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // One controller at a time: others are ignored while one is open. This event carries a
            // device index, while the later ones carry an instance id, so the id is looked up and
            // kept for comparing.
            if (!pad_) {
                pad_ = SDL_GameControllerOpen(e.cdevice.which);
                if (pad_) padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && e.cdevice.which == padId_) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
                padId_ = -1;
                // An unplugged controller may send no releases, so a held button or pushed stick
                // would otherwise stay on.
                std::fill(std::begin(state_.pad), std::end(state_.pad), false);
                std::fill(std::begin(state_.padAxes), std::end(state_.padAxes), 0.0f);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (e.cbutton.which != padId_ && pad_) break;
            int b = e.cbutton.button;
            // SDL knows buttons beyond the D-pad, such as paddles, which would index past the
            // array.
            if (b < 0 || b >= static_cast<int>(PadButton::Count)) break;
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (down) state_.padPressed[b] = true;
            state_.pad[b] = down;
            if (down) state_.device = InputDevice::Controller;
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.which != padId_ && pad_) break;
            int a = e.caxis.axis;
            if (a < 0 || a >= static_cast<int>(PadAxis::Count)) break;
            // The raw range is -32768 to 32767, so the lowest value divides to slightly below -1
            // and needs the clamp.
            state_.padAxes[a] = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            if (std::abs(state_.padAxes[a]) > kPadActivity) state_.device = InputDevice::Controller;
            break;
        }
        default: break;
    }
}

// Drops everything held or pending but keeps what no new event would restore at once: the
// pointer's place, its capture and the device last used. A key still physically down returns as
// held with its next repeat event, but not as a new press.
void DesktopInput::ReleaseAll() {
    const Vec2 keep = state_.mousePosition;
    const bool locked = state_.pointerLocked;
    const InputDevice device = state_.device;
    state_ = DeviceState{};
    // Comes after the reset, so whatever touch_ writes into the state survives.
    touch_.ReleaseAll(state_);
    state_.mousePosition = keep;
    state_.pointerLocked = locked;
    state_.device = device;
}

// Call once per frame: a second call would find the same keys held but no presses, clicks or
// motion.
void DesktopInput::Sample(InputFrame& frame) {
    map_.Apply(state_, frame);
    std::fill(std::begin(state_.keysPressed), std::end(state_.keysPressed), false);
    std::fill(std::begin(state_.mousePressed), std::end(state_.mousePressed), false);
    std::fill(std::begin(state_.padPressed), std::end(state_.padPressed), false);
    // Cleared only once the button is up, and after Apply, so a press and release on the UI within
    // one frame still stays the UI's.
    for (int m = 0; m < 3; ++m)
        if (!state_.mouse[m]) state_.mouseOnUI[m] = false;
    // A mouse at rest sends no event, so without this reset the last motion would keep turning the
    // view.
    state_.mouseDelta = {};
    state_.touchLook = {};
    state_.touchPressed.clear();
    state_.touchLanded = false;
    state_.wheel = 0.0f;
    state_.clicks.clear();
}

}  // namespace engine
