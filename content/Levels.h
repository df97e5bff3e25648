// The story levels of data/levels.json, and the builder that turns them into the level
// controller's table: each level's root object with its spawn point, items, objectives (finish
// points to reach and kill targets marked by a beacon), countdown and reward tiers, and the
// enemies it places.
//
// A level's kill objective comes before its finish points: the kill target completes whatever
// objective is current, so the enemies a level places are exactly its target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"
#include "game_flow/Reward_Info.h"

namespace game {
class Tov_GameController;
}

namespace content {

// A street crossing of the city grid (row line i from the north, column line j from the west),
// with an offset in metres.
struct Crossing {
    int i = 0, j = 0;
    engine::Vec3 offset{0, 0, 0};
    engine::Vec3 Position() const;
};

class CityLayout;

struct LevelEnemy {
    std::string kind;  // an EnemyRoster name
    int group = 0;     // the level's enemy groups, from 0
    Crossing at;
    float yaw = 0;       // degrees; 0 faces north (+Z), 90 east
    float health = 0;    // 0 keeps the template's
    float sight = 0;     // metres it notices the hero at, all round; 0 keeps the template's cone
};

struct LevelObjective {
    enum class Kind { Reach, Kills };
    Kind kind;
    Crossing at;  // the finish point, or where the kill beacon stands
    std::string instruction;
};

struct LevelItem {
    std::string name;
    Crossing at;
    float yaw = 0;
};

struct LevelTier {
    int minTime, maxTime;
    std::vector<game::Reward_Info> rewards;
};

struct LevelPlan {
    std::string title;     // "name" in the file
    std::string briefing;  // typed out when the level starts
    Crossing spawn;
    float spawnYaw = 0;
    std::vector<LevelItem> items;
    std::vector<LevelObjective> objectives;  // level 1's tutorial is added before these
    bool timed = false;
    int minutes = 0, seconds = 0;
    std::vector<LevelTier> tiers;
    int carsToRam = 0;
    int killTarget = 0;  // Manager.LevelKillsCount entry: enemies placed plus cars to ram
    bool needsCar = false;  // a finish point only the car reaches in time, or rams
    std::vector<LevelEnemy> enemies;
};

// Sits on a level's kill beacon and places the level's enemies under `Parent` when the beacon is
// first shown, that is when the kill objective becomes current: no kill made before it (during
// level 1's tutorial, say) can use up the target. Placed then rather than built with the level
// also because an enemy gathers its hit boxes when it is enabled, and a tree switched on as a
// whole does not yet show them to it.
class LevelEnemies : public engine::Component {
public:
    struct Placement {
        engine::PrefabRef enemy;
        engine::Vec3 position;
        float yaw = 0;
        float health = 0;  // 0 keeps the template's
        float sight = 0;   // 0 keeps the template's view cone
    };
    std::vector<Placement> Enemies;
    engine::Ref<engine::SceneObject> Parent;  // the level's "Enemies" object

    void Start() override;
};

// Switches its object off in story mode: what it holds belongs to free roam alone (kills outside
// a level's own enemies would meet its kill target early).
class FreeRoamContent : public engine::Component {
public:
    void Awake() override;
};
// Moves `objects` under a "FreeRoamContent" object.
void KeepForFreeRoam(engine::Scene& scene, const std::vector<engine::SceneObject*>& objects);

// What a level does to an enemy it has just placed: the level's health and sight for it (0 keeps
// the template's).
void PlaceStoryEnemy(engine::SceneObject& enemy, float health, float sight = 0);

// Reads data/levels.json's content, its crossings checked against `city`; throws a DataError at
// the first problem.
std::vector<LevelPlan> ReadStoryLevels(const DataReader& file, const CityLayout& city);
// The story levels, in order (GameData's).
const std::vector<LevelPlan>& StoryLevels();
// How many there are: the level selection's buttons, the last level (PlayableLevels), --level.
int StoryLevelCount();
// Manager.LevelKillsCount: the kill target of each story level.
std::vector<int32_t> StoryKillTargets();
// Typed briefings of the levels (AutoType.Instruction).
std::vector<std::string> StoryBriefings();

// Names of what the builder makes.
inline constexpr const char* kLevelsName = "Levels";
inline constexpr const char* kKillBeaconName = "KillZone";
inline constexpr const char* kFinishPointPrefix = "FinishPoint";
inline constexpr const char* kLevelEnemiesName = "Enemies";

// Metres within which the hero completes an objective at its finish point.
inline constexpr float kFinishRadius = 5.0f;

// Builds every level under "Levels" and fills the controller's Levels and LevelsObject. Every
// level root starts inactive: the controller keeps the played one and destroys the rest.
void BuildStoryLevels(engine::Scene& scene, game::Tov_GameController& controller);

}  // namespace content
