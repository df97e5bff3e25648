/*
 * Fills a wave by drawing at random and rejecting: Start, in mode 0 only, caches the spawn points
 * and routes and calls Spwan, which draws a template and a point until kWaveSize are counted or no
 * point is free. Points, SpwanedArray and AiWaypoints share one index, so a point's route is the
 * route child at the same position. Spwan neither frees points nor lowers CountSpwaned, so a
 * further wave needs both reset first.
 */
#include "enemies/SpwanerAi.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/WaypointProgressTrackerAI.h"
#include "game_flow/StoredSettings.h"

namespace game {

using namespace engine;

void SpwanerAi::Start() {
    if (StoredSettings::GetMode() != 0) return;  // story levels have no waves
    CountSpwaned = 0;
    Transform& points = SpawmPointsParenet->transform();
    const int n = points.childCount();
    Points.assign(n, nullptr);
    SpwanedArray.assign(n, 0);
    AiWaypoints.assign(n, nullptr);
    Transform* routes = WaypointParent ? &WaypointParent->transform() : nullptr;
    // A point for which no route child is returned, or whose child has no circuit, keeps a null
    // route.
    for (int k = 0; k < n; ++k) {
        Points[k] = &points.GetChild(k)->gameObject();
        if (Transform* r = routes ? routes->GetChild(k) : nullptr) AiWaypoints[k] = r->gameObject().GetComponent<WaypointCircuitAI>();
    }
    Spwan();
}

int SpwanerAi::FreePoints() const {
    // SpwanedArray is public and can be resized from outside; the smaller size keeps the index
    // valid in both lists.
    const int n = static_cast<int>(std::min(Points.size(), SpwanedArray.size()));
    int free = 0;
    for (int k = 0; k < n; ++k)
        if (SpwanedArray[k] == 0 && Points[k]) ++free;
    return free;
}

bool SpwanerAi::Clear(int point) const {
    const Transform* hero = KeepClearOf.Get();
    const SceneObject* p = Points[static_cast<size_t>(point)].Get();
    // With no hero, no point object or no positive ClearDistance, nothing is ruled out.
    if (!hero || !p || ClearDistance <= 0.0f) return true;
    Vec3 d = p->transform().position() - hero->position();
    // Height is ignored: a point 3 units away on the ground and 10 higher counts as 3 away.
    d.y = 0.0f;
    return d.Magnitude() >= ClearDistance;
}

int SpwanerAi::FreeClearPoints() const {
    const int n = static_cast<int>(std::min(Points.size(), SpwanedArray.size()));
    int free = 0;
    for (int k = 0; k < n; ++k)
        if (SpwanedArray[k] == 0 && Points[k] && Clear(k)) ++free;
    return free;
}

void SpwanerAi::Spwan() {
    if (Enemies.empty()) {
        Log::Warning("Spwaner " + name() + " has no enemy templates");
        return;
    }
    const int n = static_cast<int>(std::min(Points.size(), SpwanedArray.size()));
    while (CountSpwaned < kWaveSize) {
        // A wave needs ten free points; with fewer, drawing again would never end.
        if (FreePoints() == 0) {
            // The flag lets the warning through once in the spawner's life, however often Spwan is
            // called.
            if (!warnedShort_) {
                Log::Warning("Spwaner " + name() + " ran out of free spawn points: placed " +
                             std::to_string(CountSpwaned) + " of " + std::to_string(kWaveSize) + " enemies");
                warnedShort_ = true;
            }
            return;
        }
        EnemyNumber = Random::Range(0, static_cast<int>(Enemies.size()));
        SpwanPointNumber = Random::Range(0, n);
        if (SpwanedArray[SpwanPointNumber] != 0 || !Points[SpwanPointNumber]) continue;
        // Near the hero only when the far points cannot fill the wave.
        if (!Clear(SpwanPointNumber) && FreeClearPoints() >= kWaveSize - CountSpwaned) continue;
        // A near point gets here only when clear ones run short: with 7 placed, 3 free clear
        // points still reject it (3 >= 3), but 2 let it through. The count and the point are taken
        // before the template is checked, so a missing template uses up a place and the loop still
        // ends.
        CountSpwaned += 1;
        SpwanedArray[SpwanPointNumber] = 1;
        const PrefabRef& kind = Enemies[EnemyNumber];
        if (!kind) {
            Log::Error("Spwaner " + name() + ": enemy template " + std::to_string(EnemyNumber) + " is missing");
            continue;
        }
        Transform& at = Points[SpwanPointNumber]->transform();
        SceneObject* enemy = gameObject().scene().Instantiate(kind, at.position(), at.rotation());
        if (enemy) placed_.emplace_back(enemy);
        // Before the tracker starts, so its first frame already follows the route.
        if (enemy && FollowsRoute(EnemyNumber))
            if (auto* tracker = enemy->GetComponentInChildren<WaypointProgressTrackerAI>(true))
                tracker->circuit = AiWaypoints[SpwanPointNumber];
    }
}

bool SpwanerAi::IsAlive(const SceneObject& enemy) {
    if (!enemy.activeInHierarchy()) return false;
    // Either sign of death is enough, the flag or spent health. This brain is asked first, and an
    // object with neither kind of brain lives as long as it is active.
    if (const auto* melee = enemy.GetComponent<BaseBehaviour>()) return !melee->isDead && melee->Health > 0.0f;
    if (const auto* ranged = enemy.GetComponent<AIBehaviour>()) return ranged->_health.isAlive;
    return true;
}

// Pruning is final: an enemy found inactive is forgotten even if its object is activated again
// later.
bool SpwanerAi::HasLiveEnemies() {
    // The dead go from the list as they are found, so it holds about one wave.
    std::erase_if(placed_, [](const Ref<SceneObject>& e) { return !e || !IsAlive(*e); });
    return !placed_.empty();
}

}  // namespace game
