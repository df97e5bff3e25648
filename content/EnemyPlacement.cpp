/*
 * Turns street crossings, or a table handed in, into the objects an enemy spawner works from.
 * FreeRoamSpawnTable derives position, route and facing from the city layout; BuildEnemySpawner
 * then creates a spawn point and a route for each row, the weapon pool, and the spawner that
 * refers to them. Point k and route k come from the same row, so their numbering must stay in
 * step.
 */
#include "content/EnemyPlacement.h"

#include <cmath>
#include <string>
#include <utility>

#include "content/CityLayout.h"
#include "content/EnemyRoster.h"
#include "enemies/SpwanerAi.h"
#include "enemies/Waypoint.h"
#include "enemies/WaypointCircuitAI.h"
#include "engine/kits/WeaponPool.h"

namespace content {

using namespace engine;

namespace {
// Street crossings (grid corner i, j) that get a spawn point: every other inner crossing except
// the two beside the hero's start on the central square.
constexpr std::pair<int, int> kSpawnCrossings[] = {
    {1, 1}, {1, 3}, {1, 5}, {2, 2}, {2, 4}, {2, 6}, {3, 1}, {3, 5},
    {4, 2}, {4, 6}, {5, 1}, {5, 3}, {5, 5}, {6, 2}, {6, 4}, {6, 6},
};
}  // namespace

std::vector<EnemySpawnPlacement> FreeRoamSpawnTable() {
    const CityLayout& city = CityLayout::Get();
    std::vector<EnemySpawnPlacement> out;
    for (auto [i, j] : kSpawnCrossings) {
        // A smaller city drops the crossings it does not have; the limits themselves are still
        // allowed.
        if (i > city.rows() || j > city.cols()) continue;
        EnemySpawnPlacement p;
        p.position = city.Intersection(i, j);
        for (Vec3 w : city.PatrolRoute(i, j)) p.route.push_back(w + Vec3::Up() * kRouteHeight);
        // Facing along the first leg of its route.
        Vec3 leg = p.route[1] - p.route[0];
        // Yaw is measured from +z towards +x, hence x before z: a leg along +x gives 90 degrees.
        // The added route height cancels out in the subtraction.
        p.yaw = std::atan2(leg.x, leg.z) * kRad2Deg;
        out.push_back(std::move(p));
    }
    return out;
}

game::SpwanerAi& BuildEnemySpawner(Scene& scene, SceneObject& managerObject,
                                   const std::vector<EnemySpawnPlacement>* table) {
    // Routes cache their waypoints when created: build the whole tree before anything wakes.
    Scene::BuildScope scope(scene);
    // Only a null table selects the default; an empty one is taken as it is and yields no points
    // or routes.
    const std::vector<EnemySpawnPlacement> rows = table ? *table : FreeRoamSpawnTable();

    SceneObject* points = scene.CreateObject("EnemySpawnPoints");
    SceneObject* routes = scene.CreateObject("EnemyRoutes");
    for (size_t k = 0; k < rows.size(); ++k) {
        const EnemySpawnPlacement& row = rows[k];
        SceneObject* p = scene.CreateObject("SpawnPoint " + std::to_string(k), &points->transform());
        p->transform().SetPositionAndRotation(row.position, Quat::Euler(0, row.yaw, 0));

        SceneObject* r = scene.CreateObject("Route " + std::to_string(k), &routes->transform());
        auto& circuit = r->AddComponent<game::WaypointCircuitAI>();
        for (size_t w = 0; w < row.route.size(); ++w) {
            SceneObject* wp = scene.CreateObject("Waypoint " + std::to_string(w), &r->transform());
            wp->transform().SetPosition(row.route[w]);
            wp->AddComponent<game::Waypoint>();
            // Appended in route order, so the circuit's list runs the same way round as the row's
            // route.
            circuit.waypointList.items.emplace_back(&wp->transform());
        }
    }

    SceneObject* pool = scene.CreateObject("WeaponKitPool");
    pool->AddComponent<WeaponPool>();

    auto& spawner = managerObject.AddComponent<game::SpwanerAi>();
    spawner.SpawmPointsParenet = points;
    spawner.WaypointParent = routes;
    // Roster order must be kept, because the spawner tells route followers by their place in this
    // list.
    for (const EnemyKind& kind : EnemyRoster()) spawner.Enemies.push_back(StoryTemplate(kind));
    return spawner;
}

}  // namespace content
