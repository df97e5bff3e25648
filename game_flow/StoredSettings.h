// The game's keys in the engine's stored settings, and the play modes of "Mode".
#pragma once

#include <cstdint>

namespace game {

enum class GameModes : int32_t {
    FreeRoam = 0,
    Story = 1,
};

class StoredSettings {
public:
    static constexpr const char* Mode = "Mode";                 // GameModes; a missing key reads as 0
    static constexpr const char* SHOW_GARAGE = "SHOW_GARAGE";   // 1 once level selection went back

    // The stored "Mode" (0 when missing).
    static int32_t GetMode();
    static void SetMode(GameModes mode);
    // Story mode is exactly Mode = 1; every other value plays as free roam.
    static bool IsStory() { return GetMode() == static_cast<int32_t>(GameModes::Story); }
};

}  // namespace game
