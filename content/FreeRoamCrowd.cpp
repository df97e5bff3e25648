#include "content/FreeRoamCrowd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/HealthManager.h"
#include "content/CityLayout.h"
#include "content/EnemyPlacement.h"
#include "enemies/SpwanerAi.h"
#include "enemies/Waypoint.h"
#include "enemies/WaypointCircuitAI.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

// Along each street, and across it: the middle of each lane of a 16 m street.
constexpr float kStreetStep = 4.0f;
constexpr float kLaneOffset = 3.5f;
// The crowd must not end the match while it is measured.
constexpr float kUnendingHealth = 1e9f;

// The patrol loop round the block beside the street crossing nearest `p`, at the routes' height.
std::vector<Vec3> LoopNear(const Vec3& p) {
    const CityLayout& city = CityLayout::Get();
    const Vec3 first = city.Intersection(0, 0);
    const int i = std::clamp(static_cast<int>(std::lround((first.z - p.z) / CityLayout::kPitch)), 0, city.rows());
    const int j = std::clamp(static_cast<int>(std::lround((p.x - first.x) / CityLayout::kPitch)), 0, city.cols());
    std::vector<Vec3> loop = city.PatrolRoute(i, j);
    for (Vec3& w : loop) w += Vec3::Up() * kRouteHeight;
    return loop;
}

}  // namespace

std::vector<Vec3> StreetPointsNearest(const Vec3& from) {
    const CityLayout& city = CityLayout::Get();
    const float half = city.halfExtent() - CityLayout::kStreetWidth * 0.5f;
    std::vector<Vec3> points;
    for (int i = 0; i <= city.rows(); ++i) {
        const float z = city.Intersection(i, 0).z;
        for (float x = -half; x <= half; x += kStreetStep)
            for (float lane : {-kLaneOffset, kLaneOffset}) points.push_back({x, 0.0f, z + lane});
    }
    for (int j = 0; j <= city.cols(); ++j) {
        const float x = city.Intersection(0, j).x;
        for (float z = -half; z <= half; z += kStreetStep)
            for (float lane : {-kLaneOffset, kLaneOffset}) points.push_back({x + lane, 0.0f, z});
    }
    // Ties broken by position, so the order never depends on the sort.
    std::sort(points.begin(), points.end(), [&](const Vec3& a, const Vec3& b) {
        float da = (a - from).SqrMagnitude(), db = (b - from).SqrMagnitude();
        if (da != db) return da < db;
        return a.x != b.x ? a.x < b.x : a.z < b.z;
    });
    return points;
}

int FillWithWaves(Engine& engine, Scene& scene, int waves, bool lastingKindsOnly) {
    game::SpwanerAi* spawner = scene.FindObjectOfType<game::SpwanerAi>(true);
    if (spawner && waves <= 0) spawner->SetEnabled(false);  // it would place the first wave when it starts
    if (spawner && waves > 0) {
        if (lastingKindsOnly && static_cast<int>(spawner->Enemies.size()) > kLastingEnemyKinds)
            spawner->Enemies.resize(kLastingEnemyKinds);
        // The crowd's spawn table: one point per enemy on the streets nearest the hero, each with
        // the patrol loop beside it, so no two enemies share a point and every route is local.
        SceneObject* hero = scene.FindWithTag(contract::kPlayerTag);
        const Vec3 near = hero ? hero->transform().position() : Vec3::Zero();
        std::vector<Vec3> streets = StreetPointsNearest(near);
        streets.resize(std::min(streets.size(), static_cast<size_t>(waves) * game::SpwanerAi::kWaveSize));
        Scene::BuildScope build(scene);
        SceneObject* points = scene.CreateObject("CrowdSpawnPoints");
        SceneObject* routes = scene.CreateObject("CrowdRoutes");
        for (size_t k = 0; k < streets.size(); ++k) {
            const Vec3 p = streets[k];
            const Vec3 toHero = near - p;
            SceneObject* point = scene.CreateObject("SpawnPoint " + std::to_string(k), &points->transform());
            point->transform().SetPositionAndRotation(p, Quat::LookRotation({toHero.x, 0.0f, toHero.z}));
            SceneObject* route = scene.CreateObject("Route " + std::to_string(k), &routes->transform());
            auto& circuit = route->AddComponent<game::WaypointCircuitAI>();
            const std::vector<Vec3> loop = LoopNear(p);
            for (size_t w = 0; w < loop.size(); ++w) {
                SceneObject* wp = scene.CreateObject("Waypoint " + std::to_string(w), &route->transform());
                wp->transform().SetPosition(loop[w]);
                wp->AddComponent<game::Waypoint>();
                circuit.waypointList.items.emplace_back(&wp->transform());
            }
        }
        spawner->SpawmPointsParenet = points;
        spawner->WaypointParent = routes;
    }
    engine.Frame(1.0f / 60.0f);  // Starts: the spawner places its first wave
    if (game::HealthManager* health = game::HealthManager::Instance.Get()) health->Health = kUnendingHealth;
    // The later waves, as the Manager's wave step spawns them, but with the earlier waves'
    // points still taken.
    for (int w = 1; w < waves && spawner; ++w) {
        spawner->CountSpwaned = 0;
        spawner->Spwan();
    }
    return LiveEnemies(scene);
}

int LiveEnemies(const Scene& scene) {
    int n = 0;
    for (SceneObject* o : scene.FindObjectsWithTag(contract::kEnemyTag)) {
        if (o->transform().parent()) continue;  // parts of an enemy carry its tag too
        ++n;
    }
    return n;
}

}  // namespace content
