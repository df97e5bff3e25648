// The windowed run: SDL2 window with an OpenGL 3.3 core context, desktop controls, sound, paced
// frames of real time. Used when a display is present (or with --window) and not --headless.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/CommandLine.h"
#include "engine/storage/Json.h"

namespace engine {
class Engine;
class ReplayPlayer;
}

namespace app {

// Whether the run should try a window: not with --headless; with --window; else when a display
// is present (DISPLAY or WAYLAND_DISPLAY).
bool WantsWindow(const Options& options);

class RunRecording;

// Runs frames in a window until it is closed, the game quits or --seconds of real time pass.
// Returns the exit status, or nothing when no window could be opened (the caller runs headless).
// `frames` counts the frames run. Frame times are whole milliseconds of the window's clock (so a
// recording of them is short). With a `recording` that keeps the run, F9 and the pause menu's
// button save it as a replay; `report` gives the run's report for the saved file's end.
std::optional<int> RunWindow(const Options& options, engine::Engine& engine, uint64_t& frames,
                             RunRecording* recording, const std::function<engine::Json()>& report);

// Shows a replay in a window at --speed times its recorded pace: `beforeFrame(dt)` runs before
// each frame (it applies the replay's events), frames before `showFrom` pass unseen, frames the
// window cannot draw in time are not drawn. Space pauses, Escape or closing the window stops.
// Nothing, when no window could be opened.
std::optional<int> RunWindowReplay(const Options& options, engine::Engine& engine, uint64_t& frames,
                                   engine::ReplayPlayer& player, const std::function<void(float)>& beforeFrame,
                                   uint64_t showFrom);

}  // namespace app
