// A reward tier: the rewards given when the remaining time, in percent of the limit, lies in
// [MinTime, MaxTime].
#pragma once

#include <cstdint>
#include <vector>

#include "game_flow/Reward_Info.h"

namespace game {

struct Reward_Data {
    int32_t MinTime = 0;
    int32_t MaxTime = 0;
    std::vector<Reward_Info> RewardInfo;
};

}  // namespace game
