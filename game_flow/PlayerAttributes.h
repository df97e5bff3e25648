// One character of the selection roster, in roster order: its stats, its display model and how
// it opens (bought with coins, or by the number of unlocked story levels).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace game {

struct PlayerAttributes {
    std::string Name;                              // display name; copied into the progress file
    std::string Info;                              // shown while a level-gated character is locked
    engine::Ref<engine::SceneObject> PlayerObject;  // the display model
    int32_t Speed = 0;                             // bar full at kFullSpeed
    int32_t Handling = 0;                          // bar full at kFullHandling
    int32_t Acceleration = 0;                      // bar full at kFullAcceleration
    bool Locked = false;                           // loaded from and saved to the progress file
    int32_t cashPrice = 0;                         // coins, for a coin-bought character
    int32_t LevelRequired = -1;                    // <= 0: bought with coins; else opens at this Level

    static constexpr float kFullSpeed = 360.0f;
    static constexpr float kFullHandling = 100.0f;
    static constexpr float kFullAcceleration = 150.0f;

    bool BoughtWithCoins() const { return LevelRequired <= 0; }
};

}  // namespace game
