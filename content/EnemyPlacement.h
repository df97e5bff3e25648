// Where the enemies stand: spawn points over the city's crossings with their patrol routes, and
// the builder that puts the spawner, its points and routes and the weapon kit's pool into a scene.
#pragma once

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

// Spawn points spread over the whole city's street crossings (free roam uses FreeRoamArena's).
std::vector<EnemySpawnPlacement> FreeRoamSpawnTable();

// Puts the spawn points ("EnemySpawnPoints"), the routes ("EnemyRoutes"), the weapon kit's pool
// and a SpwanerAi with the roster's templates on `managerObject`; `table` defaults to
// FreeRoamSpawnTable.
game::SpwanerAi& BuildEnemySpawner(engine::Scene& scene, engine::SceneObject& managerObject,
                                   const std::vector<EnemySpawnPlacement>* table = nullptr);

}  // namespace content
