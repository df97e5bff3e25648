/*
 * Takes a snapshot of the active scene that a reader can query without touching the game. Look
 * fills the public fields in a set order: progress, streets, the hero, then the enemies, whose
 * distances need the hero's position, and last the beacons. Traffic and Buttons search the scene
 * on first use and keep their lists in the view, so a view suits only the frame it was taken in.
 * Scene and camera are held as plain pointers and must outlive the view. The static queries at the
 * end ask the physics world or the navigation mesh and need no view.
 */
#include "content/PlayerView.h"

#include <cmath>

#include "combat/HealthManager.h"
#include "content/CityLayout.h"
#include "content/FinishPointTrigger.h"
#include "content/Roster.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/MinimapItem.h"
#include "engine/kits/Vehicle.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game_flow/SaveData.h"
#include "game_flow/SceneContract.h"
#include "game_flow/Tov_GameController.h"
#include "hero/Manager.h"
#include "hero/aimNshoot.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

// How far the minimap shows things round the hero (its range), and how high a ground enemy's
// body is drawn at its scale.
constexpr float kMinimapRange = 90.0f;
constexpr float kBodyHeight = 1.8f;

// An enemy is down once it falls (its brain has died); the view lists only those still up.
bool Standing(SceneObject& enemy) {
    if (!enemy.activeInHierarchy()) return false;
    // With both behaviours on one object the melee one decides alone. An object with neither
    // counts as down and is never listed.
    if (auto* melee = enemy.GetComponent<game::BaseBehaviour>()) return !melee->isDead && melee->Health > 0;
    if (auto* ranged = enemy.GetComponent<game::AIBehaviour>()) return ranged->_health.CurrentHealth > 0;
    return false;
}

// The fill of its health bar.
float BarOf(SceneObject& enemy) {
    Image* bar = nullptr;
    if (auto* melee = enemy.GetComponent<game::BaseBehaviour>()) bar = melee->FG.Get();
    if (auto* ranged = enemy.GetComponent<game::AIBehaviour>()) bar = ranged->_health.FG.Get();
    // An enemy without a bar image reads as full, the same value SeenEnemy starts with.
    return bar ? bar->fillAmount() : 1.0f;
}

// The middle of its body: the "LookAt" child gunners aim at, a drone's body, else a metre up.
Vec3 MiddleOf(SceneObject& enemy, const EnemyLook& look) {
    // Only direct children are looked at, and the first tagged one wins, even for an enemy that
    // flies.
    for (Transform* c : enemy.transform().children())
        if (c->gameObject().CompareTag(contract::kLookAtTag)) return c->position();
    if (look.flies) return enemy.transform().position();
    return enemy.transform().position() + Vec3::Up() * 1.0f;
}

bool OnScreen(const Camera* cam, const Vec3& point) {
    if (!cam) return false;
    const Vec3 s = cam->WorldToScreenPoint(point);
    // The depth test comes first because a point behind the camera can still project inside the
    // screen's rectangle. Walls in between are not considered: a hidden point within range counts
    // as on screen.
    return s.z > 0 && s.z < PlayerView::kSightRange && s.x >= 0 && s.y >= 0 &&
           s.x <= static_cast<float>(Screen::width()) && s.y <= static_cast<float>(Screen::height());
}

std::string PathOf(const Transform& t) {
    std::string path;
    // Climbs from the parent to the root, putting each name in front: parent B under root A gives
    // "B", then "A/B". An object without a parent gives an empty path.
    for (const Transform* p = t.parent(); p; p = p->parent())
        path = p->gameObject().name() + (path.empty() ? "" : "/" + path);
    return path;
}

}  // namespace

PlayerView PlayerView::Look() {
    PlayerView v;
    Scene* scene = SceneManager::GetActiveScene();
    v.scene_ = scene;
    if (!scene) return v;
    v.scene = scene->name();

    if (const auto& save = game::SaveData::Instance) {
        v.coins = save->Balance();
        v.unlockedLevel = save->UnlockedLevels();
    }
    // Text searches through scene_, so this must come after scene_ is set. A missing label or a
    // name not in the roster leaves shownCharacter at -1.
    const std::string shownName = v.Text("CharacterName");
    for (size_t i = 0; i < Roster().size() && !shownName.empty(); ++i)
        if (shownName == Roster()[i].name) v.shownCharacter = static_cast<int>(i);

    const CityLayout& city = CityLayout::Get();
    // The bounds are inclusive, since streets enclose the blocks on both sides: cols() of 4 gives
    // five x values.
    for (int j = 0; j <= city.cols(); ++j) v.streetsX.push_back(city.Intersection(0, j).x);
    for (int i = 0; i <= city.rows(); ++i) v.streetsZ.push_back(city.Intersection(i, 0).z);

    // The hero: whichever form is out, as the player sees it.
    game::Manager* m = game::Manager::Instance.Get();
    // Without a Manager the form stays None, enemies and beacons stay empty and camera_ stays
    // null, yet the button, text and traffic queries still work through scene_.
    if (!m) return v;
    SceneObject* robot = m->PlayerRobot.Get();
    SceneObject* car = m->PlayerCar.Get();
    SceneObject* body = nullptr;
    // The car is tested first, so it wins should both forms be active at once.
    if (car && car->activeInHierarchy()) {
        v.hero.form = HeroView::Form::Car;
        body = car;
        if (Vehicle* vehicle = car->GetComponent<Vehicle>()) {
            v.hero.speedKmh = vehicle->speedKmh();
            v.hero.forwardKmh = vehicle->forwardSpeedKmh();
        }
    } else if (robot && robot->activeInHierarchy()) {
        v.hero.form = HeroView::Form::Robot;
        body = robot;
    } else {
        // Neither form is active here; the robot's transform still supplies a position, so
        // distances to enemies keep a meaning during the change.
        v.hero.form = HeroView::Form::Changing;
        body = robot;
    }
    if (body) {
        const Transform& t = body->transform();
        v.hero.position = t.position();
        v.hero.forward = t.forward();
        v.hero.right = t.right();
        v.hero.up = t.up();
    }
    if (const game::HealthManager* h = game::HealthManager::Instance.Get())
        if (const Image* bar = h->HealthBar.Get()) v.hero.health = bar->fillAmount();
    if (game::aimNshoot* gun = game::aimNshoot::Instance.Get()) {
        v.hero.hasGun = true;
        v.hero.aiming = game::aimNshoot::Aiming();
        if (Transform* eye = gun->_shoot.RaycastPoint.Get()) {
            v.hero.aimOrigin = eye->position();
            v.hero.aimForward = eye->forward();
        }
        if (Transform* muzzle = gun->_shoot.SpawnPosition.Get()) v.hero.muzzle = muzzle->position();
    }

    // Enemies: every one the minimap shows, and what the screen shows of them.
    const Camera* cam = Camera::main();
    v.camera_ = cam;
    const Vec3 from = v.hero.position;
    for (SceneObject* e : scene->FindObjectsWithTag(contract::kEnemyTag)) {
        const EnemyKind* kind = KindOf(*e);
        if (!kind || !Standing(*e)) continue;
        SeenEnemy seen;
        // Generation in the high 32 bits, index in the low: generation 2 with index 5 gives
        // 0x200000005. The cast widens the value before the shift, and an index under another
        // generation yields another id.
        seen.id = (static_cast<uint64_t>(e->HandleGeneration()) << 32) | e->HandleIndex();
        seen.position = e->transform().position();
        const Vec3 middle = MiddleOf(*e, kind->look);
        // Height is dropped, so a drone 40 up but directly above the hero has distance 0 and
        // counts as near.
        const float d = Distance(Vec3{middle.x, 0, middle.z}, Vec3{from.x, 0, from.z});
        const MinimapItem* item = e->GetComponent<MinimapItem>();
        const bool onMap = item && item->visible() && d < kMinimapRange;
        // The comparison is strict: offsets of 9 and 12 in x and z give exactly 15, which is not
        // near, so the camera has to show that enemy.
        seen.onScreen = d < kNearRange || OnScreen(cam, middle);
        if (!onMap && !seen.onScreen) continue;
        // An enemy known from the map alone keeps the defaults below, so readers must check
        // onScreen before using its look, aim point, height or bar.
        if (seen.onScreen) {
            seen.look = kind->look;
            seen.aimPoint = middle;
            // A vertical world scale of 1.5 gives a height of 2.7.
            seen.height = kBodyHeight * e->transform().lossyScale().y;
            seen.healthBar = BarOf(*e);
        }
        v.enemies.push_back(seen);
    }

    // The objective's beacon (only the current one is lit).
    if (SceneObject* holder = scene->FindWithTag(contract::kGameControllerTag))
        if (auto* c = holder->GetComponent<game::Tov_GameController>())
            if (const game::Level_Data* L = c->PlayedLevel())
                for (const game::Objectives_Info& o : L->Objectives)
                    if (SceneObject* point = o.FinishPoint.Get(); point && point->activeInHierarchy() &&
                                                                  point->transform().Find("Column"))
                        v.beacons.push_back({point->GetComponent<game::FinishPointTrigger>() ? SeenBeacon::Kind::Reach
                                                                                        : SeenBeacon::Kind::Fight,
                                             point->transform().position()});
    return v;
}

const std::vector<SeenCar>& PlayerView::Traffic() const {
    if (!trafficRead_ && scene_) {
        // Set before the search, so a scene without cars is not searched again on each call. Later
        // calls return the positions of the first one, even if the cars have moved since.
        trafficRead_ = true;
        for (AIDriver* d : scene_->FindObjectsOfType<AIDriver>()) {
            SceneObject& o = d->gameObject();
            const RigidBody* rb = o.GetComponent<RigidBody>();
            // A car without a rigid body is still listed, as standing still.
            traffic_.push_back({o.transform().position(), rb ? rb->velocity() : Vec3::Zero()});
        }
    }
    return traffic_;
}

const std::vector<SeenButton>& PlayerView::Buttons() const {
    if (!buttonsRead_ && scene_) {
        buttonsRead_ = true;
        for (engine::Button* b : scene_->FindObjectsOfType<engine::Button>()) {
            std::optional<Vec2> at = UIEventSystem::ScreenCenter(*b);
            // The hit test at the button's own centre must return that same button, which leaves
            // out those covered by something else there.
            if (at && UIEventSystem::ButtonAt(*scene_, *at) == b) buttons_.push_back({b->name(), PathOf(b->transform()), *at});
        }
    }
    return buttons_;
}

const SeenButton* PlayerView::Button(const std::string& name, const std::string& under) const {
    if (!scene_) return nullptr;
    SceneObject* o = nullptr;
    if (under.empty()) {
        o = scene_->Find(name);
    } else if (SceneObject* u = scene_->Find(under)) {
        if (Transform* t = u->transform().Find(name)) o = &t->gameObject();
    }
    // Only the one object the search returned is considered; if it is inactive or cannot be
    // clicked, no other of the same name is tried.
    if (!o || !o->activeInHierarchy()) return nullptr;
    engine::Button* b = o->GetComponent<engine::Button>();
    if (!b) return nullptr;
    std::optional<Vec2> at = UIEventSystem::ScreenCenter(*b);
    if (!at || UIEventSystem::ButtonAt(*scene_, *at) != b) return nullptr;
    // Appending to a deque does not move its elements, so pointers handed out earlier stay valid
    // as long as this view. Each successful call adds an entry, even for a repeated name.
    asked_.push_back({b->name(), PathOf(b->transform()), *at});
    return &asked_.back();
}

// Projects through the camera as it stands at the time of the call; with no camera the answer is
// false.
bool PlayerView::InView(const Vec3& point) const { return OnScreen(camera_, point); }

bool PlayerView::Shown(const std::string& name) const {
    SceneObject* o = scene_ ? scene_->Find(name) : nullptr;
    // The UIRect test keeps a world object that shares the name from counting as UI.
    return o && o->activeInHierarchy() && o->GetComponent<UIRect>();
}

std::string PlayerView::Text(const std::string& name) const {
    SceneObject* o = scene_ ? scene_->Find(name) : nullptr;
    if (!o || !o->activeInHierarchy()) return "";
    const engine::Text* t = o->GetComponent<engine::Text>();
    return t ? t->text : "";
}

bool PlayerView::Blocked(const Vec3& from, const Vec3& to) {
    const Vec3 d = to - from;
    const float length = d.Magnitude();
    // Nearly equal points count as open, which also keeps the division below away from zero. From
    // the origin to (3, 0, 4) the ray runs 5 along (0.6, 0, 0.8) and ends at the target.
    if (length < 1e-3f) return false;
    RaycastHit hit;
    return Physics::Raycast(from, d / length, hit, length, contract::kSolidMask, QueryTriggerInteraction::Ignore);
}

bool PlayerView::SolidAt(const Vec3& point, float radius) {
    return Physics::CheckSphere(point, radius, contract::kSolidMask, QueryTriggerInteraction::Ignore);
}

float PlayerView::OpenDistance(const Vec3& from, const Vec3& dir, float max) {
    RaycastHit hit;
    // A hit at 12 with max 40 returns 12; no hit returns 40. Unlike Blocked, this passes the
    // direction on as given, without normalising it.
    return Physics::Raycast(from, dir, hit, max, contract::kSolidMask, QueryTriggerInteraction::Ignore) ? hit.distance
                                                                                                       : max;
}

bool PlayerView::WalkableWallAhead(const Vec3& from, const Vec3& dir, float max, Vec3* normal) {
    RaycastHit hit;
    if (!Physics::Raycast(from, dir, hit, max, contract::kWalkableWallMask, QueryTriggerInteraction::Ignore)) return false;
    // Written only on a hit, and the caller may pass null when the face does not matter.
    if (normal) *normal = hit.normal;
    return true;
}

std::vector<Vec3> PlayerView::WalkingWay(const Vec3& from, const Vec3& to) {
    NavMeshPath p;
    NavMeshHit a, b;
    Vec3 start = from, end = to;
    // Each end moves to the nearest point of the mesh, within 3 for the start and 6 for the goal;
    // an end with no mesh in reach keeps its given position.
    if (NavMesh::SamplePosition(from, a, 3.0f)) start = a.position;
    if (NavMesh::SamplePosition(to, b, 6.0f)) end = b.position;
    // Corners S, A, E come back as A, E. The size test guarantees at least one corner after the
    // start, so callers never get an empty list.
    if (NavMesh::CalculatePath(start, end, NavMesh::kAllAreas, p) && p.corners.size() >= 2)
        return std::vector<Vec3>(p.corners.begin() + 1, p.corners.end());
    return {to};
}

}  // namespace content
