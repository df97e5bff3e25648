#include "content/FreeRoamCrowd.h"

#include <algorithm>
#include <string>

#include "combat/HealthManager.h"
#include "content/CityLayout.h"
#include "content/EnemyPlacement.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "enemies/SpwanerAi.h"
#include "hero/Manager.h"

namespace content {

using namespace engine;

namespace {

// Along each street, and across it: the middle of each lane of a 16 m street.
constexpr float kStreetStep = 4.0f;
constexpr float kLaneOffset = 3.5f;
// The crowd must not end the match while it is measured.
constexpr float kUnendingHealth = 1e9f;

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

bool EnsureCityAndSpawner(Scene& scene) {
    SceneObject* manager = scene.FindIncludingInactive("Manager");
    if (!manager) return false;
    Scene::BuildScope scope(scene);
    if (!scene.FindIncludingInactive("City")) {
        SceneObject* root = scene.CreateObject("City");
        root->SetStatic(true);
        for (const CityBuilding& b : CityLayout::Get().buildings()) {
            SceneObject* o = scene.CreateObject(b.name, &root->transform());
            o->SetStatic(true);
            o->SetLayer(b.layer);
            o->transform().SetPosition(b.center);
            o->AddComponent<BoxCollider>().size = b.size;
            auto& r = o->AddComponent<MeshRenderer>();
            r.size = b.size;
            r.material = MakeMaterial(b.name, b.color);
        }
    }
    if (!manager->GetComponent<game::SpwanerAi>()) BuildEnemySpawner(scene, *manager);
    return true;
}

int FillWithWaves(Engine& engine, Scene& scene, int waves, bool lastingKindsOnly) {
    SceneObject* pointsRoot = scene.FindIncludingInactive("EnemySpawnPoints");
    SceneObject* hero = scene.FindWithTag("Player");
    const Vec3 near = hero ? hero->transform().position() : Vec3::Zero();
    const std::vector<Vec3> streets = StreetPointsNearest(near);
    size_t next = 0;
    // Every spawn point of a wave gets its own street point, so no two enemies share one.
    auto movePoints = [&] {
        if (!pointsRoot) return;
        Transform& t = pointsRoot->transform();
        for (int k = 0; k < t.childCount() && next < streets.size(); ++k) {
            const Vec3 p = streets[next++];
            const Vec3 toHero = near - p;
            t.GetChild(k)->SetPositionAndRotation(p, Quat::LookRotation({toHero.x, 0.0f, toHero.z}));
        }
    };

    if (game::SpwanerAi* spawner = scene.FindObjectOfType<game::SpwanerAi>(true)) {
        if (waves <= 0) spawner->SetEnabled(false);  // it would place the first wave when it starts
        if (lastingKindsOnly && static_cast<int>(spawner->Enemies.size()) > kLastingEnemyKinds)
            spawner->Enemies.resize(kLastingEnemyKinds);
    }
    movePoints();
    engine.Frame(1.0f / 60.0f);  // Starts: the spawner places its first wave
    if (game::HealthManager* health = game::HealthManager::Instance.Get()) health->Health = kUnendingHealth;
    game::Manager* manager = game::Manager::Instance.Get();
    for (int w = 1; w < waves && manager; ++w) {
        movePoints();
        manager->KillCount += game::Manager::kKillsPerWave;
        manager->LevelCompleteCondition();
    }
    return LiveEnemies(scene);
}

int LiveEnemies(const Scene& scene) {
    int n = 0;
    for (SceneObject* o : scene.FindObjectsWithTag("Enemy")) {
        if (o->transform().parent()) continue;  // parts of an enemy carry its tag too
        ++n;
    }
    return n;
}

}  // namespace content
