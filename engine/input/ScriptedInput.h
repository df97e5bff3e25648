// An input source driven by code: tests and the autoplay bot use the same names a person does.
#pragma once

#include "engine/input/Input.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    void SetAxis(Name axis, float value);
    void ClearAxes();
    // Held until released.
    void Hold(Name button, bool held = true);
    // One press: reads as pressed in the next sampled frame, released in the one after.
    void Press(Name button) { taps_.buttonsTapped.insert(button); }
    void HoldKey(KeyCode key, bool held = true);
    void PressKey(KeyCode key) { taps_.keysTapped.insert(static_cast<int>(key)); }
    void HoldMouse(int button, bool held = true);
    void MoveMouse(Vec2 pixels) { frame_.mousePosition = pixels; }
    void Scroll(float amount) { taps_.scroll += amount; }
    // A primary click (or touch) at a screen point, delivered in the next sampled frame.
    void Click(Vec2 pixels);
    void ReleaseAll();
    // The device the prompts take as in use (keyboard and mouse until set).
    void SetDevice(InputDevice device) { frame_.device = device; }

    void Sample(InputFrame& frame) override;
    bool WritesWholeFrame() const override { return true; }

private:
    InputFrame frame_;  // held state, persists
    InputFrame taps_;   // one-frame events
    // "Mouse ScrollWheel" reads the scrolls of the frame unless set as an axis.
    bool scrollAxisSet_ = false;
};

}  // namespace engine
