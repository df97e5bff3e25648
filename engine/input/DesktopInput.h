// DesktopInput: the input source of the window build. The window feeds it every SDL event;
// each sampled frame it hands the gathered DeviceState through the ControlMap to the game.
// Opens the first game controller found, and the ones plugged in later.
#pragma once

#include <SDL.h>

#include "engine/input/ControlMap.h"

namespace engine {

class DesktopInput : public InputSource {
public:
    explicit DesktopInput(const ControlMap& map = ControlMap::Default());
    ~DesktopInput() override;
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // Keyboard, mouse, touch and controller events; others are ignored.
    void HandleEvent(const SDL_Event& event);
    // Window focus lost: everything reads released (no key stays stuck down).
    void ReleaseAll();
    void Sample(InputFrame& frame) override;

    // The engine's key for an SDL scancode (KeyCode::None when the game has no use for it).
    // Android's back key arrives as Escape.
    static KeyCode KeyFromScancode(SDL_Scancode code);
    // Window size, for touch coordinates (SDL reports them normalised).
    void SetWindowSize(int w, int h);

private:
    const ControlMap& map_;
    DeviceState state_;
    SDL_GameController* pad_ = nullptr;
    int windowW_ = 1280, windowH_ = 720;
};

}  // namespace engine
