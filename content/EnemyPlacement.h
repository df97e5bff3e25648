// Where the enemies stand: free roam's spawn points with their patrol routes (one table, so the
// city builder can move it), the story levels' kill targets, and the builder that puts the
// spawner, its points and routes and the weapon kit's pool into a scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace game {
class SpwanerAi;
}

namespace content {

struct EnemySpawnPlacement {
    engine::Vec3 position;
    float yaw = 0.0f;                  // degrees
    std::vector<engine::Vec3> route;   // closed loop starting near the point, at least four waypoints
};

// Height of the routes above the street: flying drones glide there; walkers follow the points
// projected onto the navigation mesh.
inline constexpr float kRouteHeight = 6.0f;

// Free roam's spawn points over the city's street crossings.
const std::vector<EnemySpawnPlacement>& FreeRoamSpawnTable();
// Kill target of story levels 1 to 6 (Manager.LevelKillsCount).
std::vector<int32_t> LevelKillsCount();

// Puts the spawn points ("EnemySpawnPoints"), the routes ("EnemyRoutes"), the weapon kit's pool
// and a SpwanerAi with the seven templates on `managerObject`; `table` defaults to the city's.
game::SpwanerAi& BuildEnemySpawner(engine::Scene& scene, engine::SceneObject& managerObject,
                                   const std::vector<EnemySpawnPlacement>* table = nullptr);

}  // namespace content
