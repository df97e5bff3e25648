// SpwanerAi: places free roam's enemy waves, ten enemies on ten distinct spawn points, and hands
// the route-following kinds (entries 4 to 6 of `Enemies`) the route of their spawn point.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "enemies/WaypointCircuitAI.h"

namespace game {

class SpwanerAi : public engine::Component {
public:
    static constexpr int kWaveSize = 10;

    engine::Ref<engine::SceneObject> SpawmPointsParenet;
    engine::Ref<engine::SceneObject> WaypointParent;
    std::vector<int> SpwanedArray;
    std::vector<engine::PrefabRef> Enemies;
    int CountSpwaned = 0;
    // A wave appears out of reach of this (the hero) and walks in: no spawn point nearer than
    // ClearDistance is drawn while enough farther ones are free for the wave.
    engine::Ref<engine::Transform> KeepClearOf;
    float ClearDistance = 0.0f;

    // Places enemies until the wave has ten (or every spawn point is taken).
    void Spwan();
    // Whether anything this spawner placed, in any wave, is still alive to fight. An enemy is
    // alive while its object is active and its brain (if it has one) has not died.
    bool HasLiveEnemies();
    static bool IsAlive(const engine::SceneObject& enemy);
    // Enemies of entries 4, 5 and 6 follow routes.
    static bool FollowsRoute(int enemyNumber) { return enemyNumber >= 4 && enemyNumber <= 6; }

    void Start() override;

private:
    int FreePoints() const;
    // Free points at least ClearDistance from KeepClearOf.
    int FreeClearPoints() const;
    bool Clear(int point) const;

    int SpwanPointNumber = 0;
    std::vector<engine::Ref<WaypointCircuitAI>> AiWaypoints;
    std::vector<engine::Ref<engine::SceneObject>> Points;
    int EnemyNumber = 0;
    bool warnedShort_ = false;
    std::vector<engine::Ref<engine::SceneObject>> placed_;  // what the waves put in the scene
};

}  // namespace game
