// The player's wish to keep what they played as a replay. The pause menu's button and the
// window's key ask for it; the window run, which keeps its run in memory, saves after the frame
// and tells how it went. Elsewhere (headless runs, replays) nothing is kept to save.
#pragma once

#include <string>

namespace engine {

class ReplayKeeping {
public:
    enum class State { Unavailable, Ready, Requested, Saved, Failed };

    static State state();
    // The last save's file, or why it failed.
    static const std::string& message();
    // Asks for a save after this frame; false (and nothing happens) when nothing is kept.
    static bool Request();

    // --- The window's side ---
    static void SetAvailable(bool available);
    // True once for each request.
    static bool TakeRequest();
    static void Report(bool saved, std::string message);
};

}  // namespace engine
