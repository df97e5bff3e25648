/*
 * Turns the story level data into checked plans, and the plans into scene objects and the
 * controller's level table. ReadStoryLevels passes each entry to ReadLevel, which fails on a bad
 * value and on parts that contradict each other, so BuildStoryLevels uses the plans without
 * checking them again. The builder and the small list functions take the plans from
 * GameData::Current(), not from the reader directly. Enemies are only recorded at build time, on
 * the kill beacon; LevelEnemies instantiates them once that beacon starts.
 */
#include "content/Levels.h"

#include "content/CityLayout.h"
#include "content/EnemyRoster.h"
#include "content/GameData.h"
#include "content/FinishPointTrigger.h"
#include "engine/kits/MinimapItem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_GameController.h"

namespace content {

using namespace engine;
using namespace game;

// The offset is added along the world axes, so a yaw given beside it turns the object but does not
// swing its position.
Vec3 Crossing::Position() const { return CityLayout::Get().Intersection(i, j) + offset; }

namespace {

using K = LevelObjective::Kind;

// The items a level may place (Item draws them).
constexpr const char* kItemNames[] = {"SupplyCrate", "Roadblock"};
// Offsets stay within a street crossing's blocks.
constexpr float kMaxOffset = CityLayout::kBlockSize;
// With seconds capped at 59, the longest countdown is 99:59.
constexpr int kMaxMinutes = 99;
// Story health beyond this is a typing mistake, not a tuning.
constexpr float kMaxHealth = 100000.0f;
// Farther than the city is wide is a typing mistake too.
constexpr float kMaxSight = 500.0f;

Crossing ReadCrossing(const DataReader& at, const DataReader* offset, const CityLayout& city) {
    std::vector<DataReader> ij = at.Array(2);
    if (ij.size() != 2) at.Fail("has " + std::to_string(ij.size()) + " numbers, not [row line, column line]");
    Crossing c;
    c.i = ij[0].Int(0, city.rows());
    c.j = ij[1].Int(0, city.cols());
    if (offset) c.offset = offset->Vec3(kMaxOffset);
    return c;
}

Crossing ReadPlace(const DataReader& v, const CityLayout& city) {
    // Falling back to `v` only gives the reader something to hold; ReadCrossing is then passed
    // null and never looks at it.
    const DataReader offset = v.Has("offset") ? v["offset"] : v;
    return ReadCrossing(v["crossing"], v.Has("offset") ? &offset : nullptr, city);
}

float ReadYaw(const DataReader& v) { return v.Has("yaw") ? v["yaw"].Float(-360, 360) : 0.0f; }

// Reads one level and also checks its parts against each other. The order matters at the end: the
// kill target needs both the cars to ram and the full enemy list, and is then held against the
// objectives read earlier.
LevelPlan ReadLevel(const DataReader& L, const CityLayout& city) {
    L.OnlyMembers({"name", "briefing", "start", "items", "objectives", "countdown", "carsToRam", "needsCar",
                   "enemyGroups", "rewardTiers"});
    LevelPlan plan;
    plan.title = L["name"].String();
    plan.briefing = L["briefing"].String();
    const DataReader start = L["start"];
    start.OnlyMembers({"crossing", "offset", "yaw"});
    plan.spawn = ReadPlace(start, city);
    plan.spawnYaw = ReadYaw(start);

    if (L.Has("items")) {
        for (const DataReader& item : L["items"].Array()) {
            item.OnlyMembers({"item", "crossing", "offset", "yaw"});
            // Choice gives the index of the matching name, so this list must keep the order of
            // kItemNames. A third item has to be added here and in Item, which builds a roadblock
            // for any name but SupplyCrate.
            std::string name = kItemNames[item["item"].Choice({kItemNames[0], kItemNames[1]})];
            plan.items.push_back({std::move(name), ReadPlace(item, city), ReadYaw(item)});
        }
    }

    bool kills = false;
    for (const DataReader& o : L["objectives"].Array(1)) {
        o.OnlyMembers({"kind", "crossing", "offset", "instruction"});
        const K kind = o["kind"].Choice({"kills", "reach"}) == 0 ? K::Kills : K::Reach;
        // As the list must still be empty here, a level has at most one kill objective: a second
        // would find the first already in it.
        if (kind == K::Kills) {
            // The kill target completes whatever objective is current, so it must come first.
            if (!plan.objectives.empty()) o["kind"].Fail("is \"kills\" after another objective; a kill objective comes first");
            kills = true;
        }
        plan.objectives.push_back({kind, ReadPlace(o, city), o["instruction"].String()});
    }

    if (L.Has("countdown")) {
        const DataReader t = L["countdown"];
        t.OnlyMembers({"minutes", "seconds"});
        plan.timed = true;
        plan.minutes = t["minutes"].Int(0, kMaxMinutes);
        plan.seconds = t["seconds"].Int(0, 59);
        if (plan.minutes == 0 && plan.seconds == 0) t.Fail("is 0:00, which would lose the level at once");
    }
    if (L.Has("carsToRam")) plan.carsToRam = L["carsToRam"].Int(0, 100);
    if (L.Has("needsCar")) plan.needsCar = L["needsCar"].Bool();

    if (L.Has("enemyGroups")) {
        // Numbers the groups in file order. A group's enemies share its crossing and are told
        // apart by their own offsets.
        int group = 0;
        for (const DataReader& g : L["enemyGroups"].Array()) {
            g.OnlyMembers({"crossing", "enemies"});
            const DataReader groupAt = g["crossing"];
            const Crossing at = ReadCrossing(groupAt, nullptr, city);
            for (const DataReader& e : g["enemies"].Array(1)) {
                e.OnlyMembers({"kind", "offset", "yaw", "health", "sight"});
                const std::string kind = e["kind"].String();
                // Checked while the error can still name its place in the file; Template later
                // just returns null for an unknown kind.
                if (!FindEnemyKind(kind)) e["kind"].Fail("is \"" + kind + "\", not one of " + EnemyKindNames());
                // The group's crossing is read without an offset, so an enemy that gives none
                // stands right on it.
                Crossing place = at;
                if (e.Has("offset")) place.offset = e["offset"].Vec3(kMaxOffset);
                // Left-out health and sight become 0, meaning the template's own; the lower limit
                // of 1 keeps a written value from being taken for that.
                plan.enemies.push_back({kind, group, place, ReadYaw(e), e.Has("health") ? e["health"].Float(1, kMaxHealth) : 0.0f,
                                        e.Has("sight") ? e["sight"].Float(1, kMaxSight) : 0.0f});
            }
            ++group;
        }
    }
    // Every enemy counts, whatever its group: 3 cars to ram with groups of 4 and 5 enemies make 3
    // + 9 = 12.
    plan.killTarget = plan.carsToRam + static_cast<int>(plan.enemies.size());
    // Target and objective must come together. The builder hangs the enemies on the kill beacon,
    // so without a kill objective none of them would be placed.
    if (plan.killTarget > 0 && !kills)
        L["objectives"].Fail("has no \"kills\" objective for the " + std::to_string(plan.killTarget) +
                             " kills the level's enemies and cars to ram make");
    if (kills && plan.killTarget == 0) L["objectives"].Fail("has a \"kills\" objective but no enemies or cars to ram");

    for (const DataReader& t : L["rewardTiers"].Array(1)) {
        t.OnlyMembers({"minTime", "maxTime", "rewards"});
        LevelTier tier;
        tier.minTime = t["minTime"].Int(0, 100);
        // The tier's own start is the lower limit: a minTime of 40 allows a maxTime from 40 to
        // 100.
        tier.maxTime = t["maxTime"].Int(tier.minTime, 100);
        for (const DataReader& r : t["rewards"].Array(1)) {
            r.OnlyMembers({"type", "amount"});
            const RewardTypes type = r["type"].Choice({"Coins", "Other"}) == 0 ? RewardTypes::Coins : RewardTypes::Other;
            tier.rewards.push_back({type, r["amount"].Int(0, 1000000)});
        }
        plan.tiers.push_back(std::move(tier));
    }
    return plan;
}

PrefabRef Template(const std::string& kind) {
    const EnemyKind* k = FindEnemyKind(kind);
    return k ? StoryTemplate(*k) : nullptr;
}

// Position and yaw are world values, set after parenting, so they hold wherever the parent stands.
SceneObject* Marker(Scene& scene, const std::string& name, Transform& parent, Vec3 position, float yaw) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetPositionAndRotation(position, Quat::Euler(0, yaw, 0));
    return o;
}

// Adds a renderer and no collider, so what it draws is there to be seen, not bumped into.
void Draw(Scene& scene, const std::string& name, Transform& parent, PrimitiveType mesh, Vec3 local, Vec3 size,
          const MaterialRef& material) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetLocalPosition(local);
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = material;
}

// A beacon the player sees from afar: a glowing ring on the street and a tall thin column; and,
// as the buildings hide the column from most streets, a star in its colour on the minimap, kept on
// the map's rim while the beacon is beyond it (shown while the beacon is lit, as its objective is
// current).
void Beacon(Scene& scene, SceneObject& point, Color color, float radius) {
    auto glow = MakeMaterial(point.name() + "Glow", color);
    glow->emissive = true;
    // Width is twice the radius: a finish point's 5 gives a ring 10 across, matching the distance
    // its trigger is given.
    Draw(scene, "Ring", point.transform(), PrimitiveType::Cylinder, {0, 0.05f, 0}, {radius * 2, 0.03f, radius * 2},
         glow);
    Draw(scene, "Column", point.transform(), PrimitiveType::Cylinder, {0, 15.0f, 0}, {0.6f, 15.0f, 0.6f}, glow);
    MinimapItem& mark = point.AddComponent<MinimapItem>();
    mark.icon = MakeSprite("BeaconMark", Sprite::Shape::Star);
    // The mark is made opaque, while the beacon colours passed in have an alpha of 0.9.
    mark.color = {color.r, color.g, color.b, 1.0f};
    mark.size = 18.0f;
    mark.pinToRim = true;
}

SceneObject* Item(Scene& scene, const std::string& name, Transform& parent) {
    SceneObject* o = scene.CreateObject(name, &parent);
    const bool crate = name == "SupplyCrate";
    const Vec3 size = crate ? Vec3{1.2f, 1.2f, 1.2f} : Vec3{6.0f, 1.0f, 0.6f};
    BoxCollider& box = o->AddComponent<BoxCollider>();
    box.size = size;
    // Raised by half the height, 0.6 for the crate's 1.2, so the object's origin lies at its foot
    // and a spawn point on the street leaves it standing there.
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
        // Without a Parent the enemies go under the beacon itself, and would be switched off along
        // with it.
        SceneObject* enemy = gameObject().scene().Instantiate(p.enemy, p.position, Quat::Euler(0, p.yaw, 0),
                                                              Parent ? &Parent->transform() : &transform());
        if (enemy) PlaceStoryEnemy(*enemy, p.health, p.sight);
    }
}

void PlaceStoryEnemy(SceneObject& enemy, float health, float sight) {
    ApplyTuning(enemy, {health, 0, sight});
}

void FreeRoamContent::Awake() {
    // Switching off the holder takes along everything KeepForFreeRoam has put under it.
    if (StoredSettings::IsStory()) gameObject().SetActive(false);
}

void KeepForFreeRoam(Scene& scene, const std::vector<SceneObject*>& objects) {
    SceneObject* holder = scene.CreateObject("FreeRoamContent");
    holder->AddComponent<FreeRoamContent>();
    for (SceneObject* o : objects)
        if (o) o->transform().SetParent(&holder->transform());
}

std::vector<LevelPlan> ReadStoryLevels(const DataReader& file, const CityLayout& city) {
    file.OnlyMembers({"levels"});
    std::vector<LevelPlan> out;
    int n = 0;
    for (const DataReader& L : file["levels"].Array(1)) {
        ++n;
        // Only a peek, to label errors, as in level 2 "Docks". A missing or non-text name gives
        // plain "level 2" here, and is left for ReadLevel to report.
        const std::string name = L.Has("name") && L["name"].IsText() ? L["name"].String(false) : "";
        out.push_back(ReadLevel(L.Entry("level " + std::to_string(n) + (name.empty() ? "" : " \"" + name + "\"")), city));
    }
    return out;
}

// The reference points into the current game data and is not a copy.
const std::vector<LevelPlan>& StoryLevels() { return GameData::Current().levels; }

int StoryLevelCount() { return static_cast<int>(StoryLevels().size()); }

// Same order as the plans: entry 0 belongs to the object named Level1.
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

// Appends to the controller's Levels without clearing it, so a second call on the same controller
// would list every level twice.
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
            // Item sets no position; the place and yaw from the plan go on the separate marker,
            // and the controller's table gets the two as a pair.
            SceneObject* obj = Item(scene, item.name, root->transform());
            SceneObject* point = Marker(scene, item.name + "Spawn", root->transform(), item.at.Position(), item.yaw);
            L.Items.push_back({obj, &point->transform()});
        }
        SceneObject* killBeacon = nullptr;
        for (size_t k = 0; k < plan.objectives.size(); ++k) {
            const LevelObjective& o = plan.objectives[k];
            const bool reach = o.kind == K::Reach;
            // Finish points are numbered by their place among all the objectives: a kill objective
            // followed by one to reach gives KillZone and FinishPoint2, with no FinishPoint1.
            SceneObject* point = Marker(scene, reach ? kFinishPointPrefix + std::to_string(k + 1) : kKillBeaconName,
                                        root->transform(), o.at.Position(), 0);
            if (reach) point->AddComponent<FinishPointTrigger>().radius = kFinishRadius;
            Beacon(scene, *point, reach ? kReach : kFight, reach ? kFinishRadius : 2.0f);
            if (!reach && !killBeacon) killBeacon = point;
            L.Objectives.push_back({point, o.instruction});
        }
        // A sibling of the beacon and not its child, so the enemies stay when the beacon is
        // switched off.
        SceneObject* enemies = scene.CreateObject(kLevelEnemiesName, &root->transform());
        // Only templates and placements are stored here; nothing is instantiated until the beacon
        // starts.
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
