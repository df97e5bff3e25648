/*
 * Builds input frames from calls made by code. Held state gathers in frame_ and lasts until
 * changed, while presses, clicks and scrolls gather in taps_ and are handed out by one Sample,
 * which then empties them.
 */
#include "engine/input/ScriptedInput.h"

namespace engine {

namespace {
const Name kScrollAxis("Mouse ScrollWheel");
}

void ScriptedInput::SetAxis(Name axis, float value) {
    frame_.axes[axis] = value;
    if (axis == kScrollAxis) scrollAxisSet_ = true;
}

// Forgetting the wheel override lets the next Sample fill that axis from Scroll again.
void ScriptedInput::ClearAxes() {
    frame_.axes.clear();
    scrollAxisSet_ = false;
}

void ScriptedInput::Hold(Name button, bool held) {
    if (held)
        frame_.buttonsHeld.insert(button);
    else
        frame_.buttonsHeld.erase(button);
}

void ScriptedInput::HoldKey(KeyCode key, bool held) {
    if (held)
        frame_.keysHeld.insert(static_cast<int>(key));
    else
        frame_.keysHeld.erase(static_cast<int>(key));
}

void ScriptedInput::HoldMouse(int button, bool held) {
    if (button >= 0 && button < 3) frame_.mouseHeld[button] = held;
}

void ScriptedInput::Click(Vec2 pixels) {
    taps_.clicks.push_back(pixels);
    taps_.mouseTapped[0] = true;
    // The pointer stays at the click afterwards, since the position belongs to the held state.
    frame_.mousePosition = pixels;
}

// Also drops taps not yet sampled, the axes and the pointer position; only the device is kept.
void ScriptedInput::ReleaseAll() {
    const InputDevice device = frame_.device;
    frame_ = InputFrame{};
    frame_.device = device;
    taps_ = InputFrame{};
    scrollAxisSet_ = false;
}

void ScriptedInput::Sample(InputFrame& frame) {
    // The wheel's axis stays in the held state, so copying it reuses the frame's storage.
    if (!scrollAxisSet_) frame_.axes[kScrollAxis] = taps_.scroll;
    // This copy overwrites every field, as WritesWholeFrame promises; the one-frame events are
    // then laid over it.
    frame = frame_;
    frame.buttonsTapped = std::move(taps_.buttonsTapped);
    frame.keysTapped = std::move(taps_.keysTapped);
    for (int m = 0; m < 3; ++m) frame.mouseTapped[m] = taps_.mouseTapped[m];
    frame.clicks = std::move(taps_.clicks);
    frame.scroll = taps_.scroll;
    // A moved-from container has no guaranteed contents, so a fresh frame makes sure no tap is
    // delivered twice.
    taps_ = InputFrame{};
}

}  // namespace engine
