/*
 * Holds the table of enemy kinds and everything that looks a kind up, tunes it or checks it.
 * StoryTemplate and FreeRoamTemplate wrap a kind's own prefab: each build makes the original,
 * applies the tuning, then runs the check, so the check sees the tuned values. The wrapper keeps
 * the original prefab's name, which KindOf relies on to recognise a placed enemy.
 */
#include "content/EnemyRoster.h"

#include <map>

#include "content/EnemyTemplates.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/FieldOfView.h"
#include "enemies/WaypointProgressTrackerAI.h"
#include "engine/core/Log.h"
#include "engine/kits/MinimapItem.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

// A kamikaze drone's blow in free roam, where they come in every wave and bullets cannot stop
// them (story levels place none).
constexpr float kFreeRoamKamikazeDamage = 35.0f;
// Laser turrets and drones burn every frame their beams are on; in free roam's endless waves a
// beam held on the hero would end the match long before the third wave.
constexpr float kFreeRoamLaserDamage = 0.25f;
// A boss in free roam, where one comes in almost every wave; and the route walkers, which keep
// coming with their guns.
constexpr float kFreeRoamBossHealth = 250.0f;
constexpr float kFreeRoamWalkerHealth = 90.0f;
// How far a brawler's and the boss's swings are seen to reach, as the player learns it.
constexpr float kFistReach = 2.2f;
constexpr float kBossReach = 3.0f;
using Weapon = EnemyLook::Weapon;

}  // namespace

// Each row gives name, template, story tuning, free-roam tuning, route flag and look. Empty braces
// leave the template's values alone: the boss keeps its own health in story levels and gets 250 in
// free roam, with its damage unchanged in both. Lookups return pointers into this list and the
// template caches use them as keys, so it must not change once built.
const std::vector<EnemyKind>& EnemyRoster() {
    static const std::vector<EnemyKind> roster = {
        {"Brawler", MeleeBrawler, {}, {}, false, {Weapon::Fists, kFistReach, true}},
        {"Boss", BossBrawler, {}, {kFreeRoamBossHealth, 0}, false, {Weapon::Fists, kBossReach, true, false, false, true}},
        {"Gunner", Gunner, {}, {}, false, {Weapon::Gun, 25.0f, true}},
        {"LaserTurret", LaserTurret, {}, {0, kFreeRoamLaserDamage}, false, {Weapon::Laser, 35.0f, false, false, true}},
        {"RouteWalker", RouteWalker, {}, {kFreeRoamWalkerHealth, 0}, true, {Weapon::Gun, 25.0f}},
        {"LaserDrone", LaserDrone, {}, {0, kFreeRoamLaserDamage}, true, {Weapon::Laser, 20.0f, false, true}},
        {"KamikazeDrone", KamikazeDrone, {}, {0, kFreeRoamKamikazeDamage}, true, {Weapon::Warhead, 15.0f, false, true}},
    };
    return roster;
}

// The match is exact, including case.
const EnemyKind* FindEnemyKind(std::string_view name) {
    for (const EnemyKind& k : EnemyRoster())
        if (name == k.name) return &k;
    return nullptr;
}

std::string EnemyKindNames() {
    std::string out;
    for (const EnemyKind& k : EnemyRoster()) out += std::string(out.empty() ? "" : ", ") + "\"" + k.name + "\"";
    return out;
}

// Compares with the template's name, not the kind's name in the data files. An enemy renamed after
// it was built is therefore no longer recognised and gives null.
const EnemyKind* KindOf(const SceneObject& enemy) {
    for (const EnemyKind& k : EnemyRoster())
        if (enemy.name() == k.prefab()->name()) return &k;
    return nullptr;
}

// Zero or negative values change nothing. Health goes to whichever brain the enemy has, while
// damage reaches only the ranged one. A sight of 30 sets a view radius of 30 and opens the angle
// to 360 degrees; a melee brain's detection range follows, but only on an enemy that has a
// FieldOfView.
void ApplyTuning(SceneObject& enemy, const EnemyTuning& tuning) {
    if (tuning.health > 0) {
        if (auto* melee = enemy.GetComponent<game::BaseBehaviour>()) melee->Health = tuning.health;
        if (auto* ranged = enemy.GetComponent<game::AIBehaviour>()) ranged->_health.MaxHealth = tuning.health;
    }
    if (tuning.damage > 0)
        if (auto* ranged = enemy.GetComponent<game::AIBehaviour>()) ranged->_health.Damage = tuning.damage;
    if (tuning.sight > 0)
        if (auto* view = enemy.GetComponent<game::FieldOfView>()) {
            view->viewRadius = tuning.sight;
            view->viewAngle = 360.0f;
            if (auto* melee = enemy.GetComponent<game::BaseBehaviour>()) melee->DetectionRange = tuning.sight;
        }
}

// Goes on after each breach, so one enemy can log several lines.
void CheckPlacedEnemy(const EnemyKind& kind, SceneObject& enemy) {
    auto breach = [&](const std::string& what) {
        Log::Error(std::string("Enemy kind ") + kind.name + " placed as " + enemy.name() + " " + what + ".");
    };
    if (!enemy.CompareTag(contract::kEnemyTag)) {
        breach("was not tagged " + std::string(contract::kEnemyTag) + "; it is now");
        enemy.SetTag(contract::kEnemyTag);
    }
    if (enemy.layer() != contract::kEnemyLayer) {
        breach("was not on the enemy layer; it is now");
        enemy.SetLayer(contract::kEnemyLayer);
    }
    const auto* melee = enemy.GetComponent<game::BaseBehaviour>();
    const auto* ranged = enemy.GetComponent<game::AIBehaviour>();
    if (!melee && !ranged) breach("has no brain, so it can neither fight nor die");
    // Written as a negated comparison so that NaN is reported as well as zero and negative health.
    if (melee && !(melee->Health > 0.0f)) breach("has no health, so no blow can kill it");
    if (ranged && !(ranged->_health.MaxHealth > 0.0f)) breach("has no health, so no blow can kill it");
    if (!enemy.GetComponent<MinimapItem>()) breach("has no minimap item, so the player cannot find it");
    if (kind.followsRoute && !enemy.GetComponentInChildren<game::WaypointProgressTrackerAI>(true))
        breach("follows a route but has no tracker to follow it with");
}

namespace {
// The prefab's build function runs later, so it holds copies of the prefab handle and the tuning
// but only a pointer to the kind. The kind must therefore outlive the prefab, as the static
// roster's records do.
PrefabRef Placed(const EnemyKind& kind, const EnemyTuning& tuning) {
    const PrefabRef original = kind.prefab();
    const EnemyKind* k = &kind;
    return MakePrefab(original->name(), [original, tuning, k](Scene& s) {
        SceneObject* o = original->Build(s);
        // A failed build is passed on as null, without tuning or check.
        if (o) {
            ApplyTuning(*o, tuning);
            CheckPlacedEnemy(*k, *o);
        }
        return o;
    });
}
}  // namespace

// Made on first use and then shared. The cache goes by the record's address, so pass a roster
// record, not a copy; a later change to its tuning would not reach a template already made.
PrefabRef StoryTemplate(const EnemyKind& kind) {
    static std::map<const EnemyKind*, PrefabRef> made;
    PrefabRef& p = made[&kind];
    if (!p) p = Placed(kind, kind.story);
    return p;
}

PrefabRef FreeRoamTemplate(const EnemyKind& kind) {
    // A separate cache from the story one, as the same kind needs a different template for each
    // mode.
    static std::map<const EnemyKind*, PrefabRef> made;
    PrefabRef& p = made[&kind];
    if (!p) p = Placed(kind, kind.freeRoam);
    return p;
}

}  // namespace content
