/*
 * Turns one frame of device state into the held and tapped keys, named buttons and axis values the
 * game reads, and prints the same bindings as a Markdown table. Default builds the bindings once;
 * Apply and MarkdownTable both walk those three lists, so a binding added there reaches the game
 * and the table together. Apply only inserts into the frame's key and button sets, so it expects a
 * frame whose sets hold nothing from an earlier one.
 */
#include "engine/input/ControlMap.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using K = KeyCode;
using P = PadButton;

// Stretches what lies past the dead zone back over 0 to 1, so the output starts from 0 at the edge
// instead of jumping to 0.2. A reading of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
float DeadZone(float v) {
    float a = std::fabs(v);
    if (a <= ControlMap::kStickDeadZone) return 0.0f;
    float scaled = (std::min(a, 1.0f) - ControlMap::kStickDeadZone) / (1.0f - ControlMap::kStickDeadZone);
    return v < 0 ? -scaled : scaled;
}

const char* PadButtonName(PadButton b) {
    // In the order of PadButton, whose value is the index: a new enumerator needs its name at the
    // same place.
    static const char* names[] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "left stick click",
                                  "right stick click", "left shoulder", "right shoulder", "D-pad up",
                                  "D-pad down", "D-pad left", "D-pad right"};
    int i = static_cast<int>(b);
    return i >= 0 && i < static_cast<int>(PadButton::Count) ? names[i] : "?";
}

// None yields an empty string, which Join turns into "-".
const char* PadAxisName(PadAxis a) {
    switch (a) {
        case PadAxis::LeftX: return "left stick X";
        case PadAxis::LeftY: return "left stick Y (up +)";
        case PadAxis::RightX: return "right stick X";
        case PadAxis::RightY: return "right stick Y (up +)";
        case PadAxis::TriggerLeft: return "left trigger";
        case PadAxis::TriggerRight: return "right trigger";
        default: return "";
    }
}

// Any index other than 0 or 1 reads as the middle button.
const char* MouseName(int b) { return b == 0 ? "left mouse" : b == 1 ? "right mouse" : "middle mouse"; }

// Skips empty parts, so optional inputs can be passed in unchecked, and gives "-" when nothing is
// left, so no table cell is blank.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out.empty() ? "-" : out;
}

}  // namespace

const ControlMap& ControlMap::Default() {
    // Built on the first call and shared by later ones; the returned reference stays valid while
    // the program runs.
    static const ControlMap map = [] {
        ControlMap m;
        // The values follow the field order of AxisBinding, and fields left off keep their
        // defaults, so reordering that struct changes these rows. Both Y axes invert the stick
        // because it reports + as down.
        m.axes = {
            {"Joystick Move X", {K::A, K::LeftArrow}, {K::D, K::RightArrow}, PadAxis::LeftX, false, -1, 0.0f, 0},
            {"Joystick Move Y", {K::S, K::DownArrow}, {K::W, K::UpArrow}, PadAxis::LeftY, true, -1, 0.0f, 1},
            {"Mouse X", {}, {}, PadAxis::RightX, false, 0, 0.0f, -1, true},
            {"Mouse Y", {}, {}, PadAxis::RightY, true, 1, 0.0f, -1, true},
            {"Mouse ScrollWheel", {}, {}, PadAxis::None, false, -1, kWheelPerNotch},
        };
        // The names double as the on-screen buttons' names: Apply looks for them in touchHeld and
        // touchPressed when the touch flag is set.
        m.buttons = {
            {"Jump", {K::Space}, {}, {P::A}, PadAxis::None, true},
            {"Fire", {}, {0}, {}, PadAxis::TriggerRight},
            {"Fire2", {K::F}, {}, {P::X}, PadAxis::None, true},
            {"Sprint", {K::LeftShift}, {}, {P::LeftStick}, PadAxis::None, false, true},
            {"Zoom", {K::Z}, {1}, {}, PadAxis::TriggerLeft},
            {"Swing", {K::Q}, {}, {P::RightShoulder}, PadAxis::None, true},
        };
        // On a touch screen "Zoom" and "Fire" are the HUD's aim and fire buttons (clicked), and
        // the transform button is the HUD's own.
        // The controller's Back is the device back key (Escape); B crouches (key C), Y transforms
        // (key T) and Start confirms (Return).
        m.keys = {{K::Escape, {P::Back}}, {K::C, {P::B}}, {K::T, {P::Y}}, {K::Return, {P::Start}}};
        return m;
    }();
    return map;
}

void ControlMap::Apply(const DeviceState& s, InputFrame& f) const {
    constexpr int kKeys = static_cast<int>(KeyCode::Count);
    for (int k = 1; k < kKeys; ++k) {
        // Held and tapped are kept apart: a key pressed and released within one frame is no longer
        // held, yet still counts as tapped.
        if (s.keys[k]) f.keysHeld.insert(k);
        if (s.keysPressed[k]) f.keysTapped.insert(k);
    }
    // Controller buttons put their key into the frame only, not into the device state. The named
    // buttons below read the device state, so a button bound to that key is not set off this way.
    for (const KeyBinding& kb : keys)
        for (PadButton b : kb.padButtons) {
            if (s.pad[static_cast<int>(b)]) f.keysHeld.insert(static_cast<int>(kb.key));
            if (s.padPressed[static_cast<int>(b)]) f.keysTapped.insert(static_cast<int>(kb.key));
        }
    // Tells whether a mouse button pressed outside the UI is in use, which lets mouse motion drive
    // the look axes below. The raw buttons are copied even when the press belongs to the UI.
    bool anyMouse = false;
    for (int m = 0; m < 3; ++m) {
        f.mouseHeld[m] = s.mouse[m];
        f.mouseTapped[m] = s.mousePressed[m];
        if (!s.mouseOnUI[m]) anyMouse = anyMouse || s.mouse[m] || s.mousePressed[m];
    }
    // Only the frame's raw button takes the touch; the bindings below read s.mouse, so a finger on
    // the screen does not fire.
    f.mouseHeld[0] = f.mouseHeld[0] || s.touchDown;
    f.mouseTapped[0] = f.mouseTapped[0] || s.touchLanded;
    f.mousePosition = s.mousePosition;
    f.scroll = s.wheel * kWheelPerNotch;
    f.clicks = s.clicks;
    f.device = s.device;

    // Any one input is enough. Pressing a second input while the first is still held taps the
    // button again.
    for (const ButtonBinding& b : buttons) {
        bool held = false, pressed = false;
        for (KeyCode k : b.keys) {
            held = held || s.keys[static_cast<int>(k)];
            pressed = pressed || s.keysPressed[static_cast<int>(k)];
        }
        for (int m : b.mouseButtons) {
            // An index outside 0 to 2 would read past the arrays.
            if (m < 0 || m > 2 || s.mouseOnUI[m]) continue;
            held = held || s.mouse[m];
            pressed = pressed || s.mousePressed[m];
        }
        for (PadButton p : b.padButtons) {
            held = held || s.pad[static_cast<int>(p)];
            pressed = pressed || s.padPressed[static_cast<int>(p)];
        }
        // The check for None matters because its value is -1, which would index before the array.
        // A trigger adds to held only, not to tapped.
        if (b.trigger != PadAxis::None) held = held || s.padAxes[static_cast<int>(b.trigger)] > kTriggerThreshold;
        if (b.touch) {
            auto has = [&](const std::vector<std::string>& names) {
                return std::find(names.begin(), names.end(), b.name) != names.end();
            };
            held = held || has(s.touchHeld);
            pressed = pressed || has(s.touchPressed);
        }
        if (b.touchStickRim) held = held || s.touchStickRim;
        if (held) f.buttonsHeld.insert(b.name);
        if (pressed) f.buttonsTapped.insert(b.name);
    }

    for (const AxisBinding& a : axes) {
        float v = 0.0f;
        // One key per direction counts: D and the right arrow together give 1, not 2, and opposite
        // keys cancel to 0.
        for (KeyCode k : a.positive)
            if (s.keys[static_cast<int>(k)]) {
                v += 1.0f;
                break;
            }
        for (KeyCode k : a.negative)
            if (s.keys[static_cast<int>(k)]) {
                v -= 1.0f;
                break;
            }
        if (a.stick != PadAxis::None) {
            // The dead zone comes first, then the sign: a stick pushed up reads -0.6, becomes -0.5
            // and is added as 0.5.
            float stick = DeadZone(s.padAxes[static_cast<int>(a.stick)]);
            v += a.invertStick ? -stick : stick;
        }
        if (a.touchStick == 0) v += s.touchStick.x;
        if (a.touchStick == 1) v += s.touchStick.y;
        // Clamped before the mouse, look drags and wheel are added, since those are amounts moved
        // rather than deflections. A key plus a full stick stays at 1, while 30 pixels of mouse
        // motion add a full 3.0.
        v = std::clamp(v, -1.0f, 1.0f);
        // A free pointer looks around only while dragging, as a swipe does on a touch screen; a
        // captured one always does, as in desktop action games.
        const bool look = anyMouse || s.pointerLocked;
        if (a.mouseAxis == 0 && look) v += s.mouseDelta.x * kMousePerPixel;
        // Subtracted because screen y grows downward: moving 10 pixels up is a delta of -10 and
        // adds 1.0.
        if (a.mouseAxis == 1 && look) v -= s.mouseDelta.y * kMousePerPixel;
        // Needs no held button, unlike the mouse: the drag is already the look gesture.
        if (a.touchLook && a.mouseAxis == 0) v += s.touchLook.x * kTouchLookPerPixel;
        if (a.touchLook && a.mouseAxis == 1) v -= s.touchLook.y * kTouchLookPerPixel;
        v += s.wheel * a.wheelScale;
        // Written even when it is 0, unlike buttons, which appear only while held or tapped.
        f.axes[a.name] = v;
    }
}

std::string ControlMap::MarkdownTable() const {
    std::string t = "| Input | Keyboard and mouse | Game controller | Touch |\n|---|---|---|---|\n";
    auto keyList = [](const std::vector<KeyCode>& ks) {
        std::vector<std::string> out;
        for (KeyCode k : ks) out.emplace_back(Input::KeyName(k));
        return out;
    };
    for (const AxisBinding& a : axes) {
        std::vector<std::string> kb;
        // Pairs the two key lists by position, so the first negative key shares an entry with the
        // first positive one. Where one list is shorter, its side of the slash stays blank.
        std::vector<std::string> neg = keyList(a.negative), pos = keyList(a.positive);
        for (size_t i = 0; i < std::max(neg.size(), pos.size()); ++i)
            kb.push_back((i < neg.size() ? neg[i] : "") + " / " + (i < pos.size() ? pos[i] : ""));
        if (a.mouseAxis == 0) kb.emplace_back("mouse left / right (in play, or dragging)");
        if (a.mouseAxis == 1) kb.emplace_back("mouse down / up (in play, or dragging)");
        if (a.wheelScale != 0) kb.emplace_back("mouse wheel");
        // The on-screen stick takes precedence over the look area when a binding has both.
        std::string touch = a.touchStick == 0   ? "on-screen stick left / right"
                            : a.touchStick == 1 ? "on-screen stick down / up"
                            : a.touchLook       ? "drag on the screen's right half"
                                                : "";
        t += "| \"" + a.name + "\" (axis) | " + Join(kb) + " | " + Join({PadAxisName(a.stick)}) + " | " +
             Join({touch}) + " |\n";
    }
    for (const ButtonBinding& b : buttons) {
        std::vector<std::string> kb = keyList(b.keys), pad;
        for (int m : b.mouseButtons) kb.emplace_back(MouseName(m));
        for (PadButton p : b.padButtons) pad.emplace_back(PadButtonName(p));
        if (b.trigger != PadAxis::None) pad.emplace_back(PadAxisName(b.trigger));
        std::string touch = b.touch ? "on-screen button" : b.touchStickRim ? "on-screen stick at its rim" : "";
        t += "| \"" + b.name + "\" (button) | " + Join(kb) + " | " + Join(pad) + " | " + Join({touch}) + " |\n";
    }
    for (const KeyBinding& k : keys) {
        std::vector<std::string> pad;
        for (PadButton p : k.padButtons) pad.emplace_back(PadButtonName(p));
        // The back key arrives as Escape through DesktopInput::KeyFromScancode, so it has no
        // binding of its own to list.
        std::string extra = k.key == KeyCode::Escape ? " (Android back key)" : "";
        t += std::string("| key ") + Input::KeyName(k.key) + " | " + Input::KeyName(k.key) + extra + " | " + Join(pad) +
             " | - |\n";
    }
    return t;
}

}  // namespace engine
