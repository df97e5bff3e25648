// Free roam as data/freeroam.json describes it: the arena of its waves (spawn points and patrol
// routes on the street crossings of the inner city and half-way between them, so a wave is
// spread over the streets without sending the hero to the city's far edges for every enemy) and
// the mix of enemy kinds a wave draws from.
#pragma once

#include <string>
#include <vector>

#include "content/DataReader.h"
#include "content/EnemyPlacement.h"
#include "engine/scene/Scene.h"

namespace content {

class CityLayout;

struct FreeRoamPlan {
    // Crossings (i, j) with i and j from firstCrossing to lastCrossing, and the street midpoints
    // between them.
    int firstCrossing = 0, lastCrossing = 0;
    // EnemyRoster names in the spawner's order (SpwanerAi.Enemies).
    std::vector<std::string> mix;
};

// Reads data/freeroam.json's content against `city`; throws a DataError at the first problem.
FreeRoamPlan ReadFreeRoam(const DataReader& file, const CityLayout& city);

// A wave's enemies appear at least this far from the hero (beyond every gun's range and a
// brawler's first steps), as long as the arena has points enough that far.
inline constexpr float kWaveClearDistance = 36.0f;

// The spawn points of the plan (GameData's), each with its patrol route.
std::vector<EnemySpawnPlacement> FreeRoamArena();
// The spawner's templates: the mix, each kind with its free-roam tuning.
std::vector<engine::PrefabRef> FreeRoamEnemies();

}  // namespace content
