/*
 * Turns whole-frame snapshots from one input source into the polled state the game reads. Sample,
 * hooked into the engine's input phase by Install, keeps the last two snapshots and compares them
 * to get the pressed and released flags. The getters only look up the result, so their answers
 * hold until the next Sample. All of it lives in one shared InputState, reached through S().
 */
#include "engine/input/Input.h"

#include "engine/scene/Engine.h"

namespace engine {

namespace {
struct InputState {
    InputSource* source = nullptr;
    std::function<void(const InputFrame&)> tap;
    InputFrame now, prev;
    bool keyDown[static_cast<int>(KeyCode::Count)] = {};
    bool keyUp[static_cast<int>(KeyCode::Count)] = {};
    std::unordered_set<Name> buttonDown, buttonUp;
    bool mouseDown[3] = {}, mouseUp[3] = {};
    bool lockRequested = false;
};
InputState& S() {
    static InputState s;
    return s;
}
}  // namespace

// An axis the source did not report reads as 0, the same as one at rest.
float Input::GetAxis(Name axis) {
    auto& a = S().now.axes;
    auto it = a.find(axis);
    return it == a.end() ? 0.0f : it->second;
}

bool Input::GetButton(Name b) { return S().now.buttonsHeld.count(b) > 0; }
bool Input::GetButtonDown(Name b) { return S().buttonDown.count(b) > 0; }
bool Input::GetButtonUp(Name b) { return S().buttonUp.count(b) > 0; }

bool Input::GetKey(KeyCode k) { return S().now.keysHeld.count(static_cast<int>(k)) > 0; }
bool Input::GetKeyDown(KeyCode k) { return S().keyDown[static_cast<int>(k)]; }
bool Input::GetKeyUp(KeyCode k) { return S().keyUp[static_cast<int>(k)]; }

// A button number outside 0 to 2 reads as not held rather than indexing past the array.
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().now.mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[b]; }
Vec2 Input::mousePosition() { return S().now.mousePosition; }
// The reference is to the live frame, whose clicks the next Sample replaces; copy them to keep
// them longer.
const std::vector<Vec2>& Input::clicks() { return S().now.clicks; }
InputDevice Input::device() { return S().now.device; }
TouchStickView Input::touchStick() { return S().source ? S().source->touchStick() : TouchStickView{}; }

void Input::RequestCursorLock() { S().lockRequested = true; }
bool Input::cursorLockRequested() { return S().lockRequested; }

void Input::SetSource(InputSource* source) { S().source = source; }
void Input::SetTap(std::function<void(const InputFrame&)> tap) { S().tap = std::move(tap); }
InputSource* Input::source() { return S().source; }

void Input::Sample() {
    InputState& s = S();
    // The frame before last goes back to a source that rewrites whole frames, so sampling
    // reuses its storage; any other source fills a fresh frame.
    std::swap(s.prev, s.now);
    if (!s.source || !s.source->WritesWholeFrame()) s.now = InputFrame{};
    // Filled in before the source runs, so a source that leaves them alone, or no source, keeps
    // the last pointer position and device.
    s.now.mousePosition = s.prev.mousePosition;
    s.now.device = s.prev.device;
    // A request stands from the Update that made it until this sample; the next frame renews it.
    s.lockRequested = false;
    if (s.source) s.source->Sample(s.now);
    // The tap runs after the source has filled the frame and before the flags are worked out.
    if (s.tap) s.tap(s.now);

    s.buttonDown.clear();
    s.buttonUp.clear();
    for (const Name& b : s.now.buttonsHeld)
        if (!s.prev.buttonsHeld.count(b)) s.buttonDown.insert(b);
    // A tap began and ended between two samples, so comparing held sets would miss it. With the
    // button up before and after, it reads as down and up in this same frame.
    for (const Name& b : s.now.buttonsTapped) {
        if (!s.prev.buttonsHeld.count(b)) s.buttonDown.insert(b);
        if (!s.now.buttonsHeld.count(b)) s.buttonUp.insert(b);
    }
    for (const Name& b : s.prev.buttonsHeld)
        if (!s.now.buttonsHeld.count(b)) s.buttonUp.insert(b);

    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) {
        bool held = s.now.keysHeld.count(k) > 0, was = s.prev.keysHeld.count(k) > 0;
        bool tapped = s.now.keysTapped.count(k) > 0;
        // A key held last frame, then tapped and now up, gives only keyUp: it was already down, so
        // no new press is reported.
        s.keyDown[k] = (held && !was) || (tapped && !was);
        s.keyUp[k] = (!held && was) || (tapped && !held);
    }
    for (int m = 0; m < 3; ++m) {
        bool held = s.now.mouseHeld[m], was = s.prev.mouseHeld[m], tapped = s.now.mouseTapped[m];
        s.mouseDown[m] = (held && !was) || (tapped && !was);
        s.mouseUp[m] = (!held && was) || (tapped && !held);
    }
}

void Input::Install(Engine& engine) { engine.AddHook(Engine::HookPoint::SampleInput, [] { Input::Sample(); }); }

// Source and tap survive; everything else starts empty. A button still held at the next Sample
// therefore counts as newly pressed.
void Input::Reset() {
    InputSource* keep = S().source;
    auto tap = std::move(S().tap);
    S() = InputState{};
    S().source = keep;
    S().tap = std::move(tap);
}

const char* Input::KeyName(KeyCode key) {
    // Indexed by the KeyCode value, so the order must match the enum entry for entry.
    static const char* names[] = {
        "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Space", "Escape",
        "Return", "Tab", "Backspace", "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt",
        "Right Alt", "Up", "Down", "Left", "Right", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
        "F10", "F11", "F12"};
    int i = static_cast<int>(key);
    return i >= 0 && i < static_cast<int>(KeyCode::Count) ? names[i] : "?";
}

}  // namespace engine
