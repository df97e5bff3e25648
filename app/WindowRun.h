// The windowed run: SDL2 window with an OpenGL 3.3 core context, desktop controls, sound, paced
// frames of real time. Used when a display is present (or with --window) and not --headless.
#pragma once

#include <cstdint>
#include <optional>

#include "app/CommandLine.h"

namespace engine {
class Engine;
}

namespace app {

// Whether the run should try a window: not with --headless; with --window; else when a display
// is present (DISPLAY or WAYLAND_DISPLAY).
bool WantsWindow(const Options& options);

// Runs frames in a window until it is closed, the game quits or --seconds of real time pass.
// Returns the exit status, or nothing when no window could be opened (the caller runs headless).
// `frames` counts the frames run.
std::optional<int> RunWindow(const Options& options, engine::Engine& engine, uint64_t& frames);

}  // namespace app
