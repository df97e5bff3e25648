// One reward of a tier: what and how much.
#pragma once

#include <cstdint>

#include "game_flow/RewardTypes.h"

namespace game {

struct Reward_Info {
    RewardTypes RewardType = RewardTypes::Coins;
    int32_t RewardAmount = 0;
};

}  // namespace game
