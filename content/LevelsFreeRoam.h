// Free roam's arena: the spawn points and patrol routes of its waves, on the sixteen street
// crossings of the inner city, so a wave is spread over the streets without sending the hero to
// the city's far edges for every enemy.
#pragma once

#include <vector>

#include "content/EnemyPlacement.h"
#include "engine/scene/Scene.h"

namespace content {

// Crossings (i, j) with i and j from kArenaFirst to kArenaLast.
inline constexpr int kArenaFirst = 2;
inline constexpr int kArenaLast = 5;

const std::vector<EnemySpawnPlacement>& FreeRoamArena();

// A kamikaze drone's blow in free roam, where they come in every wave and bullets cannot stop
// them (story levels place none).
inline constexpr float kFreeRoamKamikazeDamage = 35.0f;

// The spawner's seven templates (EnemyTemplates' order), with free roam's lighter kamikaze drone.
std::vector<engine::PrefabRef> FreeRoamEnemies();

}  // namespace content
