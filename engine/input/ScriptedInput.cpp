#include "engine/input/ScriptedInput.h"

namespace engine {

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
    frame_.mousePosition = pixels;
}

void ScriptedInput::ReleaseAll() {
    frame_ = InputFrame{};
    taps_ = InputFrame{};
}

void ScriptedInput::Sample(InputFrame& frame) {
    frame = frame_;
    frame.buttonsTapped = std::move(taps_.buttonsTapped);
    frame.keysTapped = std::move(taps_.keysTapped);
    for (int m = 0; m < 3; ++m) frame.mouseTapped[m] = taps_.mouseTapped[m];
    frame.clicks = std::move(taps_.clicks);
    frame.scroll = taps_.scroll;
    frame.axes.try_emplace(Name("Mouse ScrollWheel"), taps_.scroll);
    taps_ = InputFrame{};
}

}  // namespace engine
