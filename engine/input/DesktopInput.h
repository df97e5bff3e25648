// DesktopInput: the input source of the window build. The window feeds it every SDL event;
// each sampled frame it hands the gathered DeviceState through the ControlMap to the game.
// Uses the first game controller plugged in (SDL reports those present at start as plugged in).
// Touches reach it as SDL's finger events, which its TouchControls turn into the on-screen
// stick, buttons, look and taps; the mouse events SDL makes from the same touches are left out,
// so a touch counts once. It notes which device the player used last (keyboard and mouse,
// controller, touch) for the prompts.
#pragma once

#include <SDL.h>

#include <functional>

#include "engine/input/ControlMap.h"
#include "engine/input/TouchControls.h"

namespace engine {

class DesktopInput : public InputSource {
public:
    explicit DesktopInput(const ControlMap& map = ControlMap::Default());
    ~DesktopInput() override;
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // Keyboard, mouse, touch and controller events; others are ignored. Finger positions are
    // fractions of the window, placed on the Screen's drawable pixels.
    void HandleEvent(const SDL_Event& event);
    // Window focus lost: everything reads released (no key stays stuck down).
    void ReleaseAll();
    // The window captured (or freed) the pointer: while captured, motion always looks around,
    // presses drive only the named buttons, and the UI sees no pointer and no clicks.
    void SetPointerLocked(bool locked);
    bool pointerLocked() const { return state_.pointerLocked; }
    void Sample(InputFrame& frame) override;

    // The engine's key for an SDL scancode (KeyCode::None when the game has no use for it).
    // Android's back key arrives as Escape.
    static KeyCode KeyFromScancode(SDL_Scancode code);
    // Drawable pixels per window unit (high-density displays): mouse positions are reported in
    // drawable pixels, the unit of Screen.
    void SetPixelRatio(float ratio) { pixelRatio_ = ratio > 0 ? ratio : 1.0f; }
    // Whether a screen point is over the UI; a mouse press that begins there is the UI's (see
    // DeviceState::mouseOnUI). The window sets it to the UI hit test.
    std::function<bool(Vec2)> pointerOverUI;
    // The role of a finger landing at a screen point (the window sets it to the UI's touch hit
    // test); without it every finger looks around.
    std::function<TouchTarget(Vec2)>& touchTargetAt() { return touch_.targetAt; }
    // A debugging aid for machines without a touch screen: the mouse plays one finger (SDL makes
    // finger events of it, see SDL_HINT_MOUSE_TOUCH_EVENTS) and its own events are left out.
    // The touch screen is then the device in use from the start, so play never captures the
    // pointer.
    void SetMouseIsTouch(bool on) {
        mouseIsTouch_ = on;
        if (on) state_.device = InputDevice::Touch;
    }
    TouchStickView touchStick() const override { return touch_.stickView(); }

private:
    const ControlMap& map_;
    DeviceState state_;
    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    float pixelRatio_ = 1.0f;
    TouchControls touch_;
    bool mouseIsTouch_ = false;
};

}  // namespace engine
