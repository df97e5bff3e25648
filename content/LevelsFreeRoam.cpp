#include "content/LevelsFreeRoam.h"

#include <cmath>

#include "content/CityLayout.h"
#include "content/EnemyTemplates.h"
#include "enemies/AIBehaviour.h"

namespace content {

using namespace engine;

const std::vector<EnemySpawnPlacement>& FreeRoamArena() {
    static const std::vector<EnemySpawnPlacement> table = [] {
        const CityLayout& city = CityLayout::Get();
        std::vector<EnemySpawnPlacement> out;
        for (int i = kArenaFirst; i <= kArenaLast; ++i) {
            for (int j = kArenaFirst; j <= kArenaLast; ++j) {
                EnemySpawnPlacement p;
                p.position = city.Intersection(i, j);
                for (Vec3 w : city.PatrolRoute(i, j)) p.route.push_back(w + Vec3::Up() * kRouteHeight);
                // Facing along the first leg of its route.
                const Vec3 leg = p.route[1] - p.route[0];
                p.yaw = std::atan2(leg.x, leg.z) * kRad2Deg;
                out.push_back(std::move(p));
            }
        }
        return out;
    }();
    return table;
}

std::vector<PrefabRef> FreeRoamEnemies() {
    static const PrefabRef kamikaze = MakePrefab("KamikazeDrone", [](Scene& s) {
        SceneObject* drone = KamikazeDrone()->Build(s);
        if (auto* ai = drone ? drone->GetComponent<game::AIBehaviour>() : nullptr)
            ai->_health.Damage = kFreeRoamKamikazeDamage;
        return drone;
    });
    std::vector<PrefabRef> out = EnemyTemplates();
    for (PrefabRef& p : out)
        if (p == KamikazeDrone()) p = kamikaze;
    return out;
}

}  // namespace content
