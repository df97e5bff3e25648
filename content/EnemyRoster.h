// The enemy roster: one record per enemy kind, the one home of what makes the kind what it is:
// its name in the data files, its template, its tuning in story levels and in free roam, whether
// it follows a route, what a player can see of it, and what must hold of every one placed. The
// spawner's list, the levels' kinds and free roam's mix are all built from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Scene.h"

namespace content {

struct EnemyTuning {
    float health = 0;  // health (melee) or maximum health (ranged); 0 keeps the template's
    float damage = 0;  // a ranged kind's blow (a kamikaze's dive, a laser's burn per frame); 0 keeps it
    float sight = 0;   // metres it notices the hero at, all round; 0 keeps the template's view cone
};

// What a player can tell an enemy apart by, looking at it, and learns of it by being hit: what it
// fights with and how far that is seen to reach. A test holds each look to its template.
struct EnemyLook {
    enum class Weapon { Fists, Gun, Laser, Warhead };
    Weapon weapon = Weapon::Fists;  // fists; a gun's shots (a side step dodges them); a beam; a dive
    float reach = 0;                // metres its weapon is seen to reach (a drone's, slant)
    bool fists = false;             // a body with arms, which also punches up close
    bool flies = false;             // a drone hovering above the street
    bool fixed = false;             // stands where it was put (a turret)
    bool big = false;               // larger than the others, and breathes fire (the boss)
};

struct EnemyKind {
    const char* name;                 // as the data files write it
    engine::PrefabRef (*prefab)();    // the template (EnemyTemplates)
    EnemyTuning story;                // in story levels (a level may give each enemy its own health)
    EnemyTuning freeRoam;             // in free roam's waves
    bool followsRoute = false;        // the spawner hands it its spawn point's route
    EnemyLook look;
};

// Every kind, in the spawner's order (SpwanerAi: entries 4 to 6 follow routes).
const std::vector<EnemyKind>& EnemyRoster();
// The kind of that name, or null.
const EnemyKind* FindEnemyKind(std::string_view name);
// The names, quoted and listed, for an error line.
std::string EnemyKindNames();
// The kind `enemy` (a placed enemy's root) was made from, or null.
const EnemyKind* KindOf(const engine::SceneObject& enemy);

// Sets what `tuning` gives on a placed enemy.
void ApplyTuning(engine::SceneObject& enemy, const EnemyTuning& tuning);
// What must hold of every enemy placed, so that it can be seen, fought, killed and counted: it
// is tagged and layered as an enemy, has a brain with health left and a minimap item, and a
// route follower has its tracker. Each breach is logged; the tag and layer are put right, since
// without them no hit or kill would reach it.
void CheckPlacedEnemy(const EnemyKind& kind, engine::SceneObject& enemy);
// The templates the game places, each checked as it is made: the kind's own with its story
// tuning, and with its free-roam tuning.
engine::PrefabRef StoryTemplate(const EnemyKind& kind);
engine::PrefabRef FreeRoamTemplate(const EnemyKind& kind);

}  // namespace content
