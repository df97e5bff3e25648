// Kinds of level reward.
#pragma once

#include <cstdint>

namespace game {

enum class RewardTypes : int32_t {
    Coins = 0,
    Other = 1,
};

// The member's name ("Coins"), as the reward log lines print it.
inline const char* RewardTypeName(RewardTypes t) {
    switch (t) {
        case RewardTypes::Coins: return "Coins";
        case RewardTypes::Other: return "Other";
    }
    return "Unknown";
}

}  // namespace game
