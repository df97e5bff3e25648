// Free roam's arena: the spawn points and patrol routes of its waves, on the street crossings of
// the inner city and half-way between them, so a wave is spread over the streets without sending
// the hero to the city's far edges for every enemy.
#pragma once

#include <vector>

#include "content/EnemyPlacement.h"
#include "engine/scene/Scene.h"

namespace content {

// Crossings (i, j) with i and j from kArenaFirst to kArenaLast, and the street midpoints between.
inline constexpr int kArenaFirst = 2;
inline constexpr int kArenaLast = 4;

const std::vector<EnemySpawnPlacement>& FreeRoamArena();
// A wave's enemies appear at least this far from the hero (beyond every gun's range and a
// brawler's first steps), as long as the arena has points enough that far.
inline constexpr float kWaveClearDistance = 36.0f;

// A kamikaze drone's blow in free roam, where they come in every wave and bullets cannot stop
// them (story levels place none).
inline constexpr float kFreeRoamKamikazeDamage = 35.0f;
// Laser turrets and drones burn every frame their beams are on; in free roam's endless waves a
// beam held on the hero would end the match long before the third wave.
inline constexpr float kFreeRoamLaserTurretDamage = 0.25f;
inline constexpr float kFreeRoamLaserDroneDamage = 0.25f;

// A boss in free roam, where one comes in almost every wave; and the route walkers, which keep
// coming with their guns.
inline constexpr float kFreeRoamBossHealth = 250.0f;
inline constexpr float kFreeRoamWalkerHealth = 90.0f;

// The spawner's seven templates (EnemyTemplates' order), with free roam's lighter kamikaze drone,
// boss and route walker.
std::vector<engine::PrefabRef> FreeRoamEnemies();

}  // namespace content
