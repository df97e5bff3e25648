#include "content/LevelsFreeRoam.h"

#include <cmath>

#include "content/CityLayout.h"
#include "content/EnemyRoster.h"
#include "content/GameData.h"
#include "enemies/SpwanerAi.h"

namespace content {

using namespace engine;

FreeRoamPlan ReadFreeRoam(const DataReader& file, const CityLayout& city) {
    file.OnlyMembers({"arena", "mix"});
    FreeRoamPlan plan;
    const DataReader arena = file["arena"];
    arena.OnlyMembers({"firstCrossing", "lastCrossing"});
    const int last = std::min(city.rows(), city.cols());
    plan.firstCrossing = arena["firstCrossing"].Int(0, last);
    plan.lastCrossing = arena["lastCrossing"].Int(plan.firstCrossing, last);
    // A wave is ten enemies on ten distinct points.
    const int side = plan.lastCrossing - plan.firstCrossing + 1;
    const int points = side * side + 2 * side * (side - 1);
    if (points < game::SpwanerAi::kWaveSize)
        arena.Fail("holds " + std::to_string(points) + " spawn points, fewer than a wave's " +
                   std::to_string(game::SpwanerAi::kWaveSize));
    int n = 0;
    for (const DataReader& entry : file["mix"].Array(1)) {
        const std::string name = entry.String();
        const EnemyKind* kind = FindEnemyKind(name);
        if (!kind) entry.Fail("is \"" + name + "\", not one of " + EnemyKindNames());
        // The spawner gives routes by place in the mix, the roster by kind: the two must agree.
        if (kind->followsRoute != game::SpwanerAi::FollowsRoute(n))
            entry.Fail("is \"" + name + "\", which " + (kind->followsRoute ? "follows" : "does not follow") +
                       " a route, but the spawner gives routes to entries 5 to 7 only");
        plan.mix.push_back(name);
        ++n;
    }
    return plan;
}

std::vector<EnemySpawnPlacement> FreeRoamArena() {
    const GameData& data = GameData::Current();
    const CityLayout& city = data.city;
    const int first = data.freeRoam.firstCrossing, last = data.freeRoam.lastCrossing;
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
    for (int i = first; i <= last; ++i) {
        for (int j = first; j <= last; ++j) {
            const Vec3 c = city.Intersection(i, j);
            add(c, i, j);
            // Half-way to the next crossing east and south, inside the arena.
            if (j < last) add((c + city.Intersection(i, j + 1)) * 0.5f, i, j);
            if (i < last) add((c + city.Intersection(i + 1, j)) * 0.5f, i, j);
        }
    }
    return out;
}

std::vector<PrefabRef> FreeRoamEnemies() {
    std::vector<PrefabRef> out;
    for (const std::string& name : GameData::Current().freeRoam.mix)
        if (const EnemyKind* kind = FindEnemyKind(name)) out.push_back(FreeRoamTemplate(*kind));
    return out;
}

}  // namespace content
