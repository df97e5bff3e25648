#include "content/LevelsFreeRoam.h"

#include <cmath>

#include "content/CityLayout.h"
#include "content/EnemyTemplates.h"
#include "content/Levels.h"
#include <functional>

#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"

namespace content {

using namespace engine;

const std::vector<EnemySpawnPlacement>& FreeRoamArena() {
    static const std::vector<EnemySpawnPlacement> table = [] {
        const CityLayout& city = CityLayout::Get();
        std::vector<EnemySpawnPlacement> out;
        // A point on the streets, patrolling the block loop of the crossing (i, j) it lies at or
        // next to.
        auto add = [&](const Vec3& at, int i, int j) {
            EnemySpawnPlacement p;
            p.position = at;
            for (Vec3 w : city.PatrolRoute(i, j)) p.route.push_back(w + Vec3::Up() * kRouteHeight);
            // Facing along the first leg of its route.
            const Vec3 leg = p.route[1] - p.route[0];
            p.yaw = std::atan2(leg.x, leg.z) * kRad2Deg;
            out.push_back(std::move(p));
        };
        for (int i = kArenaFirst; i <= kArenaLast; ++i) {
            for (int j = kArenaFirst; j <= kArenaLast; ++j) {
                const Vec3 c = city.Intersection(i, j);
                add(c, i, j);
                // Half-way to the next crossing east and south, inside the arena.
                if (j < kArenaLast) add((c + city.Intersection(i, j + 1)) * 0.5f, i, j);
                if (i < kArenaLast) add((c + city.Intersection(i + 1, j)) * 0.5f, i, j);
            }
        }
        return out;
    }();
    return table;
}

namespace {
// A template as free roam tunes it: built as the original, then adjusted.
PrefabRef Tuned(const PrefabRef& original, std::function<void(SceneObject&)> tune) {
    return MakePrefab(original->name(), [original, tune](Scene& s) {
        SceneObject* o = original->Build(s);
        if (o) tune(*o);
        return o;
    });
}
}  // namespace

std::vector<PrefabRef> FreeRoamEnemies() {
    static const PrefabRef kamikaze = Tuned(KamikazeDrone(), [](SceneObject& o) {
        if (auto* ai = o.GetComponent<game::AIBehaviour>()) ai->_health.Damage = kFreeRoamKamikazeDamage;
    });
    static const PrefabRef boss = Tuned(BossBrawler(), [](SceneObject& o) {
        if (auto* brain = o.GetComponent<game::BaseBehaviour>()) brain->Health = kFreeRoamBossHealth;
    });
    static const PrefabRef walker = Tuned(RouteWalker(), [](SceneObject& o) {
        if (auto* ai = o.GetComponent<game::AIBehaviour>()) ai->_health.MaxHealth = kFreeRoamWalkerHealth;
    });
    static const PrefabRef turret = Tuned(LaserTurret(), [](SceneObject& o) {
        if (auto* ai = o.GetComponent<game::AIBehaviour>()) ai->_health.Damage = kFreeRoamLaserTurretDamage;
    });
    static const PrefabRef drone = Tuned(LaserDrone(), [](SceneObject& o) {
        if (auto* ai = o.GetComponent<game::AIBehaviour>()) ai->_health.Damage = kFreeRoamLaserDroneDamage;
    });
    std::vector<PrefabRef> out = EnemyTemplates();
    for (PrefabRef& p : out) {
        if (p == LaserTurret()) p = turret;
        if (p == LaserDrone()) p = drone;
        if (p == KamikazeDrone()) p = kamikaze;
        if (p == BossBrawler()) p = boss;
        if (p == RouteWalker()) p = walker;
    }
    return out;
}

}  // namespace content
