// One story level of the level table (index 0 is level 1).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game_flow/ItemSpawner.h"
#include "game_flow/Objectives_Info.h"
#include "game_flow/Reward_Data.h"

namespace game {

struct Level_Data {
    engine::Ref<engine::SceneObject> LevelObject;      // activated for the played level, destroyed for others
    engine::Ref<engine::Transform> playerSpawnPoint;
    std::vector<ItemSpawner> Items;
    std::vector<Objectives_Info> Objectives;           // done in order; their count wins the level
    bool isTimeBased = false;
    int32_t Minutes = 0;
    int32_t Seconds = 0;
    bool GiveReward = false;
    std::vector<Reward_Data> RewardLevels;
};

}  // namespace game
