#include "content/Levels.h"

#include "content/CityLayout.h"
#include "content/EnemyTemplates.h"
#include "content/FinishPointTrigger.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/FieldOfView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_GameController.h"

namespace content {

using namespace engine;
using namespace game;

Vec3 Crossing::Position() const { return CityLayout::Get().Intersection(i, j) + offset; }

namespace {

using K = LevelObjective::Kind;
// Level 1's thugs notice the hero all round from this far: from the start of the fight they come
// down the street for the hero, the nearest first.
constexpr float kFirstFightSight = 110.0f;
using E = LevelEnemyKind;

// Untimed levels always end with all their (no) time left: one tier at 100 %.
std::vector<LevelTier> UntimedTiers(int coins) { return {{100, 100, {{RewardTypes::Coins, coins}}}}; }
// Timed levels pay more the more time is left.
std::vector<LevelTier> TimedTiers(int coins) {
    return {{67, 100, {{RewardTypes::Coins, coins * 2}, {RewardTypes::Other, 1}}},
            {34, 66, {{RewardTypes::Coins, coins}}},
            {0, 33, {{RewardTypes::Coins, coins / 2}}}};
}

std::vector<LevelPlan> MakeTable() {
    std::vector<LevelPlan> t(6);

    // 1: the tutorial, a first fight, a short walk.
    t[0].title = "First Patrol";
    t[0].briefing = "Follow The Tutorial, Take Down The Thugs At The Next Crossing, Then Walk On East";
    t[0].spawn = {2, 3};
    t[0].spawnYaw = 90;
    t[0].items = {{"SupplyCrate", {2, 3, {6, 0, -6}}, 30}};
    t[0].objectives = {{K::Kills, {2, 4}, "Take down the 3 thugs at the next crossing"},
                       {K::Reach, {2, 5}, "Walk east to the marked crossing"}};
    t[0].tiers = UntimedTiers(100);
    // Strung out down the street beyond the crossing and all eyes for the hero, so a newcomer
    // meets them one after another and never has to hunt a straggler down.
    t[0].enemies = {{E::Brawler, {2, 4, {0, 0, 2}}, 270, 50, kFirstFightSight},
                    {E::Brawler, {2, 4, {16, 0, -3}}, 270, 50, kFirstFightSight},
                    {E::Brawler, {2, 4, {32, 0, 3}}, 270, 50, kFirstFightSight}};

    // 2: gunners, then a run against the clock through three points.
    t[1].title = "Against The Clock";
    t[1].briefing = "Beat The Clock: Clear The Avenue, Then Run Through The Marked Crossings In Turn";
    t[1].spawn = {4, 1};
    t[1].spawnYaw = 0;
    t[1].items = {{"Roadblock", {4, 1, {0, 0, -12}}, 90}, {"SupplyCrate", {3, 1, {-6, 0, -8}}, 0}};
    t[1].objectives = {{K::Kills, {3, 1}, "Clear the avenue: 4 robots"},
                       {K::Reach, {3, 2}, "Run east to the first crossing"},
                       {K::Reach, {2, 2}, "Then north to the next one"},
                       {K::Reach, {2, 3}, "Reach the square before time runs out"}};
    t[1].timed = true;
    t[1].minutes = 3;
    t[1].seconds = 30;
    t[1].tiers = TimedTiers(100);
    t[1].enemies = {{E::Brawler, {3, 1, {0, 0, 4}}, 180, 70},
                    {E::Brawler, {3, 1, {3, 0, -2}}, 180, 70},
                    {E::Gunner, {3, 1, {-3, 0, 8}}, 180, 60},
                    {E::Gunner, {3, 1, {8, 0, 2}}, 270, 60}};

    // 3: a far finish point only the car reaches in time.
    t[2].title = "Cross Town";
    t[2].briefing = "Stop The Robots, Then Change Into The Car And Race To The Far Corner Of The City";
    t[2].spawn = {3, 4};
    t[2].spawnYaw = 0;
    t[2].items = {{"SupplyCrate", {3, 4, {6, 0, 6}}, 45}};
    t[2].objectives = {{K::Kills, {2, 4}, "Stop the 3 robots up the street"},
                       {K::Reach, {7, 0}, "Change into the car and race to the far south-west corner"}};
    t[2].timed = true;
    t[2].minutes = 2;
    t[2].seconds = 30;
    t[2].tiers = TimedTiers(150);
    t[2].needsCar = true;
    t[2].enemies = {{E::Brawler, {2, 4, {0, 0, 0}}, 180},
                    {E::Brawler, {2, 4, {4, 0, 3}}, 180},
                    {E::Gunner, {2, 4, {-4, 0, 6}}, 180}};

    // 4: the boss at the stadium.
    t[3].title = "The Boss";
    t[3].briefing = "A Boss Robot Holds The Stadium: Beat It And Its Guards, Then Reach The Gates";
    t[3].spawn = {5, 5};
    t[3].spawnYaw = 180;
    t[3].items = {{"Roadblock", {5, 4, {0, 0, 6}}, 0}};
    t[3].objectives = {{K::Kills, {6, 4}, "Beat the boss and its 2 guards"},
                       {K::Reach, {7, 4}, "Get round to the stadium gates"}};
    t[3].tiers = UntimedTiers(200);
    t[3].enemies = {{E::Boss, {6, 4, {0, 0, 0}}, 0},
                    {E::Brawler, {6, 4, {4, 0, 4}}, 0},
                    {E::Brawler, {6, 4, {-4, 0, 4}}, 0}};

    // 5: rams. The target is met by wrecking the computer-driven cars at speed.
    t[4].title = "Demolition";
    t[4].briefing = "Change Into The Car And Ram Three Cars Of The Traffic At Full Speed, Then Head East";
    t[4].spawn = {1, 1};
    t[4].spawnYaw = 90;
    t[4].items = {{"SupplyCrate", {1, 1, {-6, 0, 6}}, 0}};
    t[4].objectives = {{K::Kills, {1, 2}, "Ram 3 cars of the traffic above 60 km/h"},
                       {K::Reach, {1, 5}, "Drive east along the northern street"}};
    t[4].timed = true;
    t[4].minutes = 4;
    t[4].seconds = 0;
    t[4].tiers = TimedTiers(200);
    t[4].killTarget = 3;
    t[4].needsCar = true;

    // 6: everything at once, with the clock running.
    t[5].title = "Showdown";
    t[5].briefing = "Clear The Old Quarter Of Every Robot, Then Cross The City To Its Far Corner In Time";
    t[5].spawn = {6, 1};
    t[5].spawnYaw = 0;
    t[5].items = {{"SupplyCrate", {5, 1, {6, 0, -6}}, 0}, {"Roadblock", {6, 2, {0, 0, -6}}, 90}};
    t[5].objectives = {{K::Kills, {5, 2}, "Clear the old quarter: 6 robots and their boss"},
                       {K::Reach, {4, 3}, "Cut across to the tower"},
                       {K::Reach, {3, 5}, "Pass the square"},
                       {K::Reach, {1, 6}, "Reach the far corner of the city"}};
    t[5].timed = true;
    t[5].minutes = 6;
    t[5].seconds = 0;
    t[5].tiers = TimedTiers(300);
    // Two groups a street apart, so they come one at a time.
    t[5].enemies = {{E::Brawler, {5, 2, {0, 0, 4}}, 180, 80},   {E::Brawler, {5, 2, {4, 0, -2}}, 180, 80},
                    {E::Gunner, {5, 2, {-4, 0, 8}}, 180, 60},    {E::Gunner, {5, 3, {0, 0, -6}}, 270, 60},
                    {E::Turret, {5, 3, {6, 0, 6}}, 270},         {E::Boss, {5, 3, {2, 0, 4}}, 270, 250}};

    for (LevelPlan& s : t) s.killTarget += static_cast<int>(s.enemies.size());
    return t;
}

PrefabRef Template(LevelEnemyKind kind) {
    switch (kind) {
        case E::Brawler: return MeleeBrawler();
        case E::Boss: return BossBrawler();
        case E::Gunner: return Gunner();
        case E::Turret: return LaserTurret();
    }
    return MeleeBrawler();
}

SceneObject* Marker(Scene& scene, const std::string& name, Transform& parent, Vec3 position, float yaw) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetPositionAndRotation(position, Quat::Euler(0, yaw, 0));
    return o;
}

void Draw(Scene& scene, const std::string& name, Transform& parent, PrimitiveType mesh, Vec3 local, Vec3 size,
          const MaterialRef& material) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetLocalPosition(local);
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = material;
}

// A beacon the player sees from afar: a glowing ring on the street and a tall thin column.
void Beacon(Scene& scene, SceneObject& point, Color color, float radius) {
    auto glow = MakeMaterial(point.name() + "Glow", color);
    glow->emissive = true;
    Draw(scene, "Ring", point.transform(), PrimitiveType::Cylinder, {0, 0.05f, 0}, {radius * 2, 0.03f, radius * 2},
         glow);
    Draw(scene, "Column", point.transform(), PrimitiveType::Cylinder, {0, 15.0f, 0}, {0.6f, 15.0f, 0.6f}, glow);
}

SceneObject* Item(Scene& scene, const std::string& name, Transform& parent) {
    SceneObject* o = scene.CreateObject(name, &parent);
    const bool crate = name == "SupplyCrate";
    const Vec3 size = crate ? Vec3{1.2f, 1.2f, 1.2f} : Vec3{6.0f, 1.0f, 0.6f};
    BoxCollider& box = o->AddComponent<BoxCollider>();
    box.size = size;
    box.center = {0, size.y * 0.5f, 0};
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.size = size;
    r.center = box.center;
    r.material = crate ? MakeMaterial("Crate", {0.6f, 0.45f, 0.25f, 1}, TexturePattern::Grid, {0.35f, 0.25f, 0.12f, 1},
                                      {2, 2})
                       : MakeMaterial("Roadblock", {0.9f, 0.9f, 0.88f, 1}, TexturePattern::Stripes,
                                      {0.85f, 0.2f, 0.15f, 1}, {1, 6});
    return o;
}

}  // namespace

void LevelEnemies::Start() {
    for (const Placement& p : Enemies) {
        SceneObject* enemy = gameObject().scene().Instantiate(p.enemy, p.position, Quat::Euler(0, p.yaw, 0),
                                                              Parent ? &Parent->transform() : &transform());
        if (enemy) PlaceStoryEnemy(*enemy, p.health, p.sight);
    }
}

void PlaceStoryEnemy(SceneObject& enemy, float health, float sight) {
    if (sight > 0)
        if (auto* view = enemy.GetComponent<FieldOfView>()) {
            view->viewRadius = sight;
            view->viewAngle = 360.0f;
            if (auto* melee = enemy.GetComponent<BaseBehaviour>()) melee->DetectionRange = sight;
        }
    if (health <= 0) return;
    if (auto* melee = enemy.GetComponent<BaseBehaviour>()) melee->Health = health;
    if (auto* ranged = enemy.GetComponent<AIBehaviour>()) ranged->_health.MaxHealth = health;
}

void FreeRoamContent::Awake() {
    if (StoredSettings::IsStory()) gameObject().SetActive(false);
}

void KeepForFreeRoam(Scene& scene, const std::vector<SceneObject*>& objects) {
    SceneObject* holder = scene.CreateObject("FreeRoamContent");
    holder->AddComponent<FreeRoamContent>();
    for (SceneObject* o : objects)
        if (o) o->transform().SetParent(&holder->transform());
}

const std::vector<LevelPlan>& StoryLevels() {
    static const std::vector<LevelPlan> table = MakeTable();
    return table;
}

std::vector<int32_t> StoryKillTargets() {
    std::vector<int32_t> out;
    for (const LevelPlan& s : StoryLevels()) out.push_back(s.killTarget);
    return out;
}

std::vector<std::string> StoryBriefings() {
    std::vector<std::string> out;
    for (const LevelPlan& s : StoryLevels()) out.push_back(s.briefing);
    return out;
}

void BuildStoryLevels(Scene& scene, Tov_GameController& c) {
    SceneObject* levels = scene.CreateObject(kLevelsName);
    c.LevelsObject = levels;
    const Color kReach{0.3f, 0.85f, 1.0f, 0.9f}, kFight{1.0f, 0.3f, 0.25f, 0.9f};
    const auto& table = StoryLevels();
    for (size_t i = 0; i < table.size(); ++i) {
        const LevelPlan& plan = table[i];
        SceneObject* root = scene.CreateObject("Level" + std::to_string(i + 1), &levels->transform());
        Level_Data L;
        L.LevelObject = root;
        L.playerSpawnPoint =
            &Marker(scene, "PlayerSpawn", root->transform(), plan.spawn.Position(), plan.spawnYaw)->transform();
        for (const LevelItem& item : plan.items) {
            SceneObject* obj = Item(scene, item.name, root->transform());
            SceneObject* point = Marker(scene, item.name + "Spawn", root->transform(), item.at.Position(), item.yaw);
            L.Items.push_back({obj, &point->transform()});
        }
        SceneObject* killBeacon = nullptr;
        for (size_t k = 0; k < plan.objectives.size(); ++k) {
            const LevelObjective& o = plan.objectives[k];
            const bool reach = o.kind == K::Reach;
            SceneObject* point = Marker(scene, reach ? kFinishPointPrefix + std::to_string(k + 1) : kKillBeaconName,
                                        root->transform(), o.at.Position(), 0);
            if (reach) point->AddComponent<FinishPointTrigger>().radius = kFinishRadius;
            Beacon(scene, *point, reach ? kReach : kFight, reach ? kFinishRadius : 2.0f);
            if (!reach && !killBeacon) killBeacon = point;
            L.Objectives.push_back({point, o.instruction});
        }
        SceneObject* enemies = scene.CreateObject(kLevelEnemiesName, &root->transform());
        if (killBeacon && !plan.enemies.empty()) {
            LevelEnemies& placer = killBeacon->AddComponent<LevelEnemies>();
            placer.Parent = enemies;
            for (const LevelEnemy& e : plan.enemies)
                placer.Enemies.push_back({Template(e.kind), e.at.Position(), e.yaw, e.health, e.sight});
        }
        L.isTimeBased = plan.timed;
        L.Minutes = plan.minutes;
        L.Seconds = plan.seconds;
        L.GiveReward = !plan.tiers.empty();
        for (const LevelTier& t : plan.tiers) L.RewardLevels.push_back({t.minTime, t.maxTime, t.rewards});
        // Only the played level comes alive; the controller activates it and destroys the rest.
        root->SetActive(false);
        c.Levels.push_back(std::move(L));
    }
}

}  // namespace content
