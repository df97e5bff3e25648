#include "app/Autoplay.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <ostream>

#include "combat/HealthManager.h"
#include "content/CityLayout.h"
#include "content/FinishPointTrigger.h"
#include "content/Hud.h"
#include "content/Levels.h"
#include "content/MenuScenes.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/ShootingBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/Vehicle.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEventSystem.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/Scenes.h"
#include "game_flow/Tov_GameController.h"
#include "game_flow/Tov_PlayerSelection.h"
#include "hero/Manager.h"
#include "hero/aimNshoot.h"
#include "presentation/GameTutorial.h"

namespace app {

using namespace engine;
using namespace game;
namespace buttons = content::buttons;

namespace {

const Name kMoveX("Joystick Move X"), kMoveY("Joystick Move Y"), kSprint("Sprint"), kJump("Jump"),
    kFire("Fire"), kFire2("Fire2"), kZoom("Zoom"), kMouseX("Mouse X"), kMouseY("Mouse Y");

// How a person paces clicks: one, then a short look at what changed.
constexpr float kClickPause = 0.4f;
// On foot.
constexpr float kStrikeRange = 1.15f;    // metres from the enemy's centre for a punch to land
constexpr float kStrikeCone = 25.0f;     // degrees off the hero's facing
constexpr float kStrikeInterval = 0.45f;
constexpr float kCornerReach = 1.6f;
constexpr float kReplanInterval = 0.75f;
constexpr int kWalkWallLayer = 11;
constexpr float kWallShy = 2.5f;         // metres from a walk-up wall the bot turns along it
constexpr float kStuckWindow = 2.0f;     // seconds without 1 m of progress count as stuck
constexpr float kUnstickTime = 0.8f;
// The gun.
constexpr float kShootRange = 40.0f;     // at flying enemies
constexpr float kGroundShootRange = 16.0f;  // the lowered aim ray meets the street beyond this
constexpr float kOutOfReach = 3.0f;      // metres beyond an enemy weapon's reach to shoot it from
constexpr float kOutOfReachAloft = 6.0f;  // the same for a drone, whose reach is slant
constexpr float kAimLineUp = 2.0f;       // degrees off before aiming
constexpr float kAimGiveUp = 5.0f;       // degrees off for a while when aiming: line up on foot again
constexpr float kShotInterval = 0.16f;   // a quick thumb on the fire button
constexpr float kHitRadius = 0.45f;      // the aim ray passes this close to the target's centre
constexpr float kMaxElevation = 22.0f;   // degrees up the aim ray reaches, with a margin
constexpr float kMeleeOnly = 3.0f;       // closer than this a brawler gets fists, not bullets
constexpr float kBulletClearance = 0.2f; // the bullet's radius and a margin
// Under fire from guns, the gun is held while side-stepping, the other way every so often (a
// bullet aimed where the hero stood then passes beside it).
constexpr float kStrafeFlip = 1.1f;
constexpr float kStrafeRoom = 1.5f;
// An enemy whose shots reach the hero is taken first, as if this much nearer.
constexpr float kShooterFirst = 15.0f;
// A brawler's blow takes a third of the hero's health: it is kept out of reach and shot. The bot
// runs from one that comes this close (beyond its attack range), until there is this much room.
constexpr float kKeepAwayMargin = 1.3f;
constexpr float kFistReach = 2.2f;       // a gunner's fists, as a brawler's body has them
constexpr float kFistReachWithMargin = kFistReach + kKeepAwayMargin;
constexpr float kBackOffRoom = 8.0f;
constexpr float kBackOffMore = kBackOffRoom - kFistReachWithMargin;  // beyond the keep-out, once running
// A kamikaze drone dives from 15 m but drifts in slowly: one not yet taken on is kept this far off.
constexpr float kKamikazeShy = 7.0f;
constexpr float kBackOffStep = 6.0f;     // metres ahead the way away is probed and aimed at
constexpr float kBackOffReplan = 0.4f;
// An enemy fought this long without a scratch cannot be reached from here: others come first for
// a while.
constexpr float kGiveUpAfter = 30.0f;
constexpr float kLeaveAloneFor = 90.0f;
// Shots at a target round a corner this long: it is circled for a clear line, a new way round
// each time, at this distance.
constexpr float kBlockedGoRound = 6.0f;
constexpr float kGoRoundDistance = 9.0f;
// In the car.
constexpr float kCruiseKmh = 75.0f;
constexpr float kCornerKmh = 28.0f;
constexpr float kRamKmh = 75.0f;         // comfortably above the 60 km/h a ram needs
constexpr float kRunUpTime = 2.5f;
constexpr float kRamDirect = 60.0f;      // metres within which the car heads straight for its target
// Farther than this on foot, a finish point is driven to when the level wants the car.
constexpr float kDriveDistance = 120.0f;
// Free roam: an enemy farther than this is driven to, and the robot takes over this close.
constexpr float kCarTrip = 90.0f;
constexpr float kCarArrive = 35.0f;
constexpr float kKamikazeDetour = 60.0f;

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

float Yaw(const Vec3& from, const Vec3& to) {
    Vec3 a = Flat(from), b = Flat(to);
    if (a.SqrMagnitude() < 1e-6f || b.SqrMagnitude() < 1e-6f) return 0;
    return SignedAngle(a, b, Vec3::Up());
}

bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

bool Alive(SceneObject& enemy) {
    if (!enemy.activeInHierarchy()) return false;
    if (auto* melee = enemy.GetComponent<BaseBehaviour>()) return !melee->isDead && melee->Health > 0;
    if (auto* ranged = enemy.GetComponent<AIBehaviour>()) return ranged->_health.CurrentHealth > 0;
    return false;
}

// What its health bar shows.
float HealthOf(SceneObject& enemy) {
    if (auto* melee = enemy.GetComponent<BaseBehaviour>()) return melee->Health;
    if (auto* ranged = enemy.GetComponent<AIBehaviour>()) return ranged->_health.CurrentHealth;
    return 0;
}

// Brawlers and the boss fight hand to hand; everything else is shot.
bool HandToHand(SceneObject& enemy) {
    auto* melee = enemy.GetComponent<BaseBehaviour>();
    return melee && melee->AttackRange < 5.0f;
}

// How close a melee body (a brawler, or a gunner's fists) may come before the bot runs: its
// reach, as its swing shows, and a margin.
float Reach(SceneObject& enemy) {
    auto* melee = enemy.GetComponent<BaseBehaviour>();
    return (melee && HandToHand(enemy) ? melee->AttackRange : kFistReach) + kKeepAwayMargin;
}

// Enemies with fists: brawlers, the boss and gunners.
bool HasFists(SceneObject& enemy) { return enemy.GetComponent<BaseBehaviour>() != nullptr; }

// Whether the enemy fires bullets (which a side step dodges) that reach `d` metres.
bool BulletsReach(SceneObject& enemy, float d) {
    if (auto* ranged = enemy.GetComponent<AIBehaviour>())
        return ranged->_shoot._behaviour == AIBehaviour::Shoot::ShootBehaviour::Bullet && d < ranged->_shoot.ShootRange;
    if (auto* gunner = enemy.GetComponent<ShootingBehaviour>()) return d < gunner->AttackRange;
    return false;
}

// Whether the enemy's shots reach the hero from where it stands (`d` metres off).
bool ShootsAtHero(SceneObject& enemy, float d) {
    if (auto* ranged = enemy.GetComponent<AIBehaviour>())
        return ranged->_shoot._behaviour != AIBehaviour::Shoot::ShootBehaviour::Drone_Kamikaze &&
               d < ranged->_shoot.ShootRange;
    if (auto* gunner = enemy.GetComponent<ShootingBehaviour>()) return d < gunner->AttackRange;
    return false;
}

// Where to aim: the middle of the body (the enemy's "LookAt" child when it has one).
Vec3 AimPoint(SceneObject& enemy) {
    for (Transform* c : enemy.transform().children())
        if (c->gameObject().CompareTag("LookAt")) return c->position();
    auto* ranged = enemy.GetComponent<AIBehaviour>();
    if (ranged && ranged->_catogary == AIBehaviour::Catogary::Fly) return enemy.transform().position();
    return enemy.transform().position() + Vec3::Up() * 1.0f;
}

// A kamikaze drone is a trigger volume that bullets pass through: it is met by walking up to it,
// and it dives.
bool Kamikaze(SceneObject& enemy) {
    auto* ranged = enemy.GetComponent<AIBehaviour>();
    return ranged && ranged->_shoot._behaviour == AIBehaviour::Shoot::ShootBehaviour::Drone_Kamikaze;
}

bool Flying(SceneObject& enemy) {
    auto* ranged = enemy.GetComponent<AIBehaviour>();
    return ranged && ranged->_catogary == AIBehaviour::Catogary::Fly;
}

// From how far the bot shoots: beyond the reach of the enemy's own weapon where the gun can
// (the aim is tilted to the target), else from close enough for the lowered aim ray.
float ShootRange(SceneObject& enemy) {
    float reach = 0;
    if (auto* ranged = enemy.GetComponent<AIBehaviour>()) reach = ranged->_shoot.ShootRange;
    if (auto* gunner = enemy.GetComponent<ShootingBehaviour>()) reach = gunner->AttackRange;
    if (reach <= 0) return Flying(enemy) ? kShootRange : kGroundShootRange;
    // A drone hovers overhead: its reach is measured slant, the bot's distance along the street.
    return std::clamp(reach + (Flying(enemy) ? kOutOfReachAloft : kOutOfReach), kGroundShootRange, kShootRange);
}

Tov_GameController* Controller(Scene& scene) {
    SceneObject* holder = scene.FindWithTag("GameController");
    return holder ? holder->GetComponent<Tov_GameController>() : nullptr;
}

bool StoryMode(const Manager* m) { return m && m->Mode != 0; }

}  // namespace

Autoplay::Autoplay(ScriptedInput& input, AutoplayChoice choice, std::ostream& out, std::function<void()> startDirectly)
    : in_(input), choice_(choice), out_(out), startDirectly_(std::move(startDirectly)) {
    // A developer's aid: one line a second of where the bot is.
    const char* trace = std::getenv("GEARSHIFT_AUTOPLAY_TRACE");
    trace_ = trace != nullptr;
    traceEvery_ = trace && std::string(trace) == "frames";
}

void Autoplay::Say(const std::string& line) { out_ << "autoplay: " << line << std::endl; }

void Autoplay::Release() {
    in_.ClearAxes();
    in_.Hold(kSprint, false);
    in_.Hold(kFire, false);
}

Button* Autoplay::Clickable(Scene& scene, const std::string& name, SceneObject* under) const {
    SceneObject* o = nullptr;
    if (under) {
        if (Transform* t = under->transform().Find(name)) o = &t->gameObject();
    } else {
        o = scene.Find(name);
    }
    if (!o || !o->activeInHierarchy()) return nullptr;
    Button* b = o->GetComponent<Button>();
    if (!b) return nullptr;
    std::optional<Vec2> at = UIEventSystem::ScreenCenter(*b);
    if (!at || UIEventSystem::ButtonAt(scene, *at) != b) return nullptr;
    return b;
}

bool Autoplay::ClickButton(Scene& scene, const std::string& name, SceneObject* under) {
    if (clickWait_ > 0) return false;
    Button* b = Clickable(scene, name, under);
    if (!b) return false;
    in_.Click(*UIEventSystem::ScreenCenter(*b));
    clickWait_ = kClickPause;
    return true;
}

void Autoplay::Step(float dt) {
    Scene* scene = SceneManager::GetActiveScene();
    if (!scene || finished_) {
        Release();
        return;
    }
    clickWait_ = std::max(0.0f, clickWait_ - dt);
    if (scene->name() != sceneName_) {
        sceneName_ = scene->name();
        sceneTime_ = 0;
        clickWait_ = kClickPause;
        Release();
        Say("scene " + sceneName_);
    }
    sceneTime_ += dt;
    if (sceneName_ == SceneName(Scenes::GamePlay)) {
        GamePlay(*scene, dt);
    } else {
        Menus(*scene);
    }
}

// --- Menus ---

void Autoplay::Menus(Scene& scene) {
    if (sceneName_ == SceneName(Scenes::SplashScreen)) return;  // it moves on by itself
    if (sceneName_ == SceneName(Scenes::MainMenu)) {
        ClickButton(scene, buttons::kPlay);
        return;
    }
    if (sceneName_ == SceneName(Scenes::PlayerSelection)) {
        PlayerSelection(scene);
        return;
    }
    if (sceneName_ == SceneName(Scenes::LevelSelection)) {
        const std::string level = std::to_string(choice_.level);
        if (levelChosen_) return;  // loading
        if (ClickButton(scene, level)) {
            Say("level " + level + " chosen");
            levelChosen_ = true;
        } else if (clickWait_ <= 0 && sceneTime_ > 2.0f && !startedDirectly_) {
            // Still closed in this progress: play it anyway, as --level does without the bot.
            Say("level " + level + " is not open yet: starting it directly");
            startedDirectly_ = true;
            if (startDirectly_) startDirectly_();
        }
    }
}

void Autoplay::PlayerSelection(Scene& scene) {
    if (clickWait_ > 0) return;
    // The mode panel comes after the character.
    if (scene.Find("ModePanel")) {
        if (choice_.mode == 1) {
            if (ClickButton(scene, buttons::kStoryMode)) Say("story mode chosen");
            return;
        }
        if (!scene.Find("FreeRoamLock")) {
            if (ClickButton(scene, buttons::kFreeRoam)) Say("free roam chosen");
        } else if (!startedDirectly_) {
            Say("free roam is still locked: starting it directly");
            startedDirectly_ = true;
            if (startDirectly_) startDirectly_();
        }
        return;
    }
    // Which character is on show, as the showcase tells a person.
    const Tov_PlayerSelection* sel = scene.FindObjectOfType<Tov_PlayerSelection>();
    const int shown = sel ? sel->current : 0;
    if (shown < choice_.character) {
        if (!ClickButton(scene, buttons::kNextCharacter)) choice_.character = shown;  // no further
        return;
    }
    if (shown > choice_.character) {
        ClickButton(scene, buttons::kPreviousCharacter);
        return;
    }
    if (ClickButton(scene, buttons::kSelect)) {
        Say("character " + std::to_string(shown) + " selected");
        return;
    }
    // Locked: buy it once; when that does not open it (too few coins), take the first character,
    // which is always open.
    if (!triedBuying_ && ClickButton(scene, buttons::kBuy)) {
        triedBuying_ = true;
        return;
    }
    // (A character opened by level count has nothing to buy.)
    const bool buyable = Clickable(scene, buttons::kBuy) != nullptr;
    if ((triedBuying_ || !buyable) && shown != 0) {
        Say("character " + std::to_string(shown) + " is locked: taking character 0");
        choice_.character = 0;
    }
}

// --- Play ---

bool Autoplay::Dismiss(Scene& scene) {
    if (ClickButton(scene, "OkButton")) return true;
    for (int n = 1; n <= 8; ++n)
        if (SceneObject* msg = scene.Find("TutorialMessage" + std::to_string(n)))
            if (ClickButton(scene, "NextButton", msg)) return true;
    return false;
}

void Autoplay::Events(Scene& scene) {
    const Manager* m = Manager::Instance.Get();
    if (m) {
        if (m->KillCount != kills_) {
            kills_ = m->KillCount;
            Say("kill " + std::to_string(kills_));
        }
        if (m->WaveCount != waves_) {
            waves_ = m->WaveCount;
            Say("wave " + std::to_string(waves_));
        }
    }
    if (const auto& save = SaveData::Instance) {
        if (coins_ >= 0 && save->Coins != coins_)
            Say("coins " + std::string(save->Coins > coins_ ? "+" : "") + std::to_string(save->Coins - coins_) +
                " (" + std::to_string(save->Coins) + ")");
        coins_ = save->Coins;
        if (lastUnlocked_ && save->Level > lastUnlocked_) Say("level " + std::to_string(save->Level) + " unlocked");
        lastUnlocked_ = save->Level;
    }
    if (const HealthManager* h = HealthManager::Instance.Get()) {
        if (trace_ && h->Health < lastHealth_) Say("hurt " + std::to_string(lastHealth_ - h->Health) + " near " + note_);
        lastHealth_ = h->Health;
    }

    Tov_GameController* c = Controller(scene);
    if (!c) return;
    const GameManager& gm = GameManager::Instance();
    if (const Level_Data* L = c->PlayedLevel(); L && StoryMode(m)) {
        const int total = static_cast<int>(L->Objectives.size());
        const int done = total - gm.Objectives;
        while (objectivesDone_ < done && objectivesDone_ < total) {
            Say("objective " + std::to_string(objectivesDone_ + 1) + " done: " +
                L->Objectives[static_cast<size_t>(objectivesDone_)].Instruction);
            ++objectivesDone_;
        }
    }
    const Game_Dialogues& ui = c->Game_Elements;
    const bool failed = Shown(ui.LevelFailed);
    const bool complete = Shown(ui.LevelComplete) || Shown(ui.FinalComplete);
    if ((failed || complete) && !finished_) {
        won_ = complete && !failed;
        lost_ = !won_;
        Say(won_ ? "win" : "loss");
        if (StoryMode(m) || lost_) finished_ = true;
        Release();
    }
}

void Autoplay::GamePlay(Scene& scene, float dt) {
    playTime_ += dt;
    Events(scene);
    if (finished_) return;
    Manager* m = Manager::Instance.Get();
    if (!m) return;
    if (Dismiss(scene)) {
        Release();
        return;
    }
    // While a panel covers the game (pause, help) there is nothing to steer.
    if (Tov_GameController* c = Controller(scene); c && Time::timeScale() == 0.0f) {
        ClickButton(scene, "ResumeButton");
        return;
    }
    // Every wait runs down here, whatever the bot is at: a gun left raised when the last enemy
    // falls is lowered on the way to the next point.
    transformWait_ = std::max(0.0f, transformWait_ - dt);
    strikeWait_ = std::max(0.0f, strikeWait_ - dt);
    aimWait_ = std::max(0.0f, aimWait_ - dt);
    shotWait_ = std::max(0.0f, shotWait_ - dt);
    SceneObject* robot = m->PlayerRobot.Get();
    SceneObject* car = m->PlayerCar.Get();
    if (trace_ && (traceEvery_ || std::floor(playTime_) != std::floor(playTime_ - dt))) {
        const bool driving = car && car->activeInHierarchy();
        SceneObject* body = driving ? car : robot;
        if (body) {
            const Vec3 p = body->transform().position();
            std::string extra;
            if (driving)
                if (Vehicle* v = car->GetComponent<Vehicle>()) extra = " " + std::to_string(v->forwardSpeedKmh()) + " km/h";
            Say("trace t=" + std::to_string(static_cast<int>(playTime_)) + (driving ? " car " : " robot ") +
                std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + extra + (aimNshoot::Aiming() ? " aiming" : "") + " stick " +
                std::to_string(Input::GetAxis(kMoveX)) + "," + std::to_string(Input::GetAxis(kMoveY)) + " " + note_);
        }
    }
    if (car && car->activeInHierarchy()) {
        InCar(scene, *car, dt);
    } else if (robot && robot->activeInHierarchy()) {
        OnFoot(scene, *robot, dt);
    } else {
        Release();  // the transformation plays
    }
}

SceneObject* Autoplay::NearestEnemy(Scene& scene, const Vec3& from, bool reachableOnFoot) const {
    SceneObject* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    auto leftAlone = [&](SceneObject* e) {
        for (const auto& [o, until] : leftAlone_)
            if (o.Get() == e && until > playTime_) return true;
        return false;
    };
    // One left alone is taken on again when nothing else is left: the clock may be running.
    for (const bool skipLeftAlone : {true, false}) {
        for (SceneObject* e : scene.FindObjectsWithTag("Enemy")) {
            if (!Alive(*e) || (reachableOnFoot && Flying(*e)) || (skipLeftAlone && leftAlone(e))) continue;
            // A kamikaze drone wanders its route until it sees the hero: the others come first; and
            // one that is shooting at the hero comes before one that is not.
            const float flat = Distance(Flat(e->transform().position()), Flat(from));
            float d = flat + (Kamikaze(*e) ? kKamikazeDetour : 0.0f) - (ShootsAtHero(*e, flat) ? kShooterFirst : 0.0f);
            if (d < bestD) {
                bestD = d;
                best = e;
            }
        }
        if (best) break;
    }
    return best;
}

SceneObject* Autoplay::NearestTraffic(Scene& scene, const Vec3& from) const {
    SceneObject* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (AIDriver* d : scene.FindObjectsOfType<AIDriver>()) {
        SceneObject& o = d->gameObject();
        float dist = Distance(o.transform().position(), from);
        if (dist < bestD) {
            bestD = dist;
            best = &o;
        }
    }
    return best;
}

bool Autoplay::ChangeForm(Scene& scene, bool toCar) {
    if (transformWait_ > 0) return false;
    Manager* m = Manager::Instance.Get();
    SceneObject* canvas = toCar ? m->ThirdPersonCanvas.Get() : m->CarCanvas.Get();
    if (!canvas) return false;
    if (ClickButton(scene, content::hud::kTransformButton, canvas)) {
        Say(toCar ? "transform to car" : "transform to robot");
        transformWait_ = 6.0f;
        Release();
        return true;
    }
    return false;
}

void Autoplay::OnFoot(Scene& scene, SceneObject& robot, float dt) {
    Manager* m = Manager::Instance.Get();
    Tov_GameController* c = Controller(scene);
    const Vec3 pos = robot.transform().position();
    // Up a wall after all: turn round until facing down it, then walk down.
    if (robot.transform().up().y < 0.7f) {
        note_ = "down the wall";
        in_.Hold(kSprint, false);
        const bool facingDown = robot.transform().forward().y < -0.7f;
        in_.SetAxis(kMoveX, facingDown ? 0.0f : 1.0f);
        in_.SetAxis(kMoveY, facingDown ? 1.0f : 0.0f);
        return;
    }
    if (!aimNshoot::Aiming()) {
        in_.SetAxis(kMouseX, 0);
        in_.SetAxis(kMouseY, 0);
    }

    // What to do: the current objective in story mode; the nearest enemy in free roam.
    SceneObject* point = nullptr;
    bool fight = !StoryMode(m);
    bool wantsCar = false;
    if (StoryMode(m) && c) {
        const Level_Data* L = c->PlayedLevel();
        const int current = c->FinishCount - 1;
        if (L && current >= 0 && current < static_cast<int>(L->Objectives.size())) {
            point = L->Objectives[static_cast<size_t>(current)].FinishPoint.Get();
            // The tutorial is walked by its buttons (see Dismiss).
            if (point && point->GetComponent<GameTutorial>()) {
                note_ = "tutorial";
                Release();
                return;
            }
            const bool reach = point && point->GetComponent<FinishPointTrigger>();
            fight = point && !reach;
            const content::LevelPlan& plan = content::StoryLevels()[static_cast<size_t>(c->currentLevel - 1)];
            if (plan.needsCar) {
                if (fight && plan.enemies.empty()) wantsCar = true;  // the target is met by rams
                if (reach && Distance(Flat(point->transform().position()), Flat(pos)) > kDriveDistance)
                    wantsCar = true;
            }
        }
    }
    if (wantsCar) {
        // Out on the open street first: the car needs room to get going.
        const Vec3 street = NearestStreet(pos);
        if (Distance(Flat(street), Flat(pos)) > 3.0f) {
            WalkTo(robot, street, dt, true);
            return;
        }
        Release();
        ChangeForm(scene, true);
        return;
    }

    note_.clear();
    if (fight) {
        SceneObject* enemy = NearestEnemy(scene, pos, aimNshoot::Instance.Get() == nullptr);
        // Free roam: far enemies are driven to.
        if (enemy && !StoryMode(m) && Distance(Flat(enemy->transform().position()), Flat(pos)) > kCarTrip &&
            !aimNshoot::Aiming()) {
            const Vec3 street = NearestStreet(pos);
            if (Distance(Flat(street), Flat(pos)) > 3.0f) {
                WalkTo(robot, street, dt, true);
            } else {
                Release();
                ChangeForm(scene, true);
            }
            return;
        }
        if (enemy) {
            Fight(scene, robot, *enemy, dt);
            return;
        }
        // Story: nothing alive yet in sight; go to where the fight is marked.
        if (point) {
            WalkTo(robot, point->transform().position(), dt, true);
            return;
        }
        Release();
        return;
    }
    if (point) {
        WalkTo(robot, point->transform().position(), dt, true);
        return;
    }
    Release();
}

bool Autoplay::KeepAway(Scene& scene, SceneObject& robot, SceneObject& target, float dt) {
    const Vec3 pos = robot.transform().position();
    // How near an enemy may come: a brawler's or gunner's reach; a kamikaze drone's dive range,
    // unless drones are what is being met.
    auto keepOut = [&](SceneObject& e) {
        if (HasFists(e)) return Reach(e);
        if (Kamikaze(e) && !Kamikaze(target)) return kKamikazeShy;
        return 0.0f;
    };
    // The threats near by, and how far inside its keep-out the closest one is.
    std::vector<SceneObject*> near;
    float worst = std::numeric_limits<float>::max();
    for (SceneObject* e : scene.FindObjectsWithTag("Enemy")) {
        const float out = Alive(*e) ? keepOut(*e) : 0.0f;
        if (out <= 0.0f) continue;
        const float d = Distance(Flat(e->transform().position()), Flat(pos));
        if (d > out + kBackOffRoom * 2.0f) continue;
        near.push_back(e);
        worst = std::min(worst, d - (backingOff_ ? out + kBackOffMore : out));
    }
    if (near.empty() || worst >= 0.0f) {
        backingOff_ = false;
        return false;
    }
    backOffReplan_ -= dt;
    if (!backingOff_ || backOffReplan_ <= 0.0f || Distance(Flat(backOffTo_), Flat(pos)) < 2.0f) {
        // Sixteen ways round; the one with open street ahead whose end is farthest from the
        // nearest threat wins, straight away from them all breaking ties.
        Vec3 away{};
        for (SceneObject* e : near) away += Flat(pos - e->transform().position()).Normalized();
        float best = -std::numeric_limits<float>::max();
        Vec3 bestDir = away.SqrMagnitude() > 1e-4f ? away.Normalized() : Flat(-robot.transform().forward()).Normalized();
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 22.5f * kDeg2Rad;
            const Vec3 dir{std::sin(a), 0, std::cos(a)};
            RaycastHit wall;
            const Vec3 chest = pos + Vec3::Up() * 1.0f;
            float open = kBackOffStep;
            if (Physics::Raycast(chest, dir, wall, kBackOffStep, LayerBit(0) | LayerBit(11) | LayerBit(15),
                                 QueryTriggerInteraction::Ignore))
                open = wall.distance;
            if (open < 2.0f) continue;
            const Vec3 end = pos + dir * open;
            float room = std::numeric_limits<float>::max();
            for (SceneObject* e : near) room = std::min(room, Distance(Flat(end), Flat(e->transform().position())));
            const float score = room + 0.5f * Dot(dir, bestDir) + 0.2f * open;
            if (score > best) {
                best = score;
                backOffTo_ = end;
            }
        }
        if (best == -std::numeric_limits<float>::max()) backOffTo_ = pos + bestDir * kBackOffStep;
        backOffReplan_ = kBackOffReplan;
    }
    backingOff_ = true;
    note_ = "backing off";
    if (!StopAiming()) return true;
    WalkTo(robot, backOffTo_, dt, true);
    return true;
}

void Autoplay::Fight(Scene& scene, SceneObject& robot, SceneObject& enemy, float dt) {
    // Time spent within shooting range of it counts; walking up to it does not.
    const float range = Distance(Flat(enemy.transform().position()), Flat(robot.transform().position()));
    if (target_.Get() != &enemy || HealthOf(enemy) < targetHealth_) {
        if (target_.Get() != &enemy) blockedFor_ = 0;
        target_ = &enemy;
        targetSince_ = 0;
        targetHealth_ = HealthOf(enemy);
    } else if (range < ShootRange(enemy) && (targetSince_ += dt) > kGiveUpAfter) {
        std::erase_if(leftAlone_, [&](const auto& entry) { return !entry.first || entry.second <= playTime_; });
        leftAlone_.emplace_back(&enemy, playTime_ + kLeaveAloneFor);
        target_.Reset();
        if (trace_) Say("leaving " + enemy.name() + " alone: it takes no harm from here");
        targetSince_ = 0;
    }
    const Vec3 pos = robot.transform().position();
    const Vec3 at = enemy.transform().position();
    const float d = Distance(Flat(at), Flat(pos));
    const bool hasGun = aimNshoot::Instance.Get() != nullptr;
    // With the gun, no brawler is let within reach: run for room, then shoot.
    if (hasGun && KeepAway(scene, robot, enemy, dt)) return;
    // No clear shot for a while (it stands round a corner): walk round it for one.
    if (hasGun && blockedFor_ > kBlockedGoRound) {
        const int turn = static_cast<int>(blockedFor_ / kBlockedGoRound);
        const float a = (turn % 2 == 0 ? -1.0f : 1.0f) * 60.0f * static_cast<float>((turn + 1) / 2) * kDeg2Rad;
        const Vec3 from = Flat(pos - at).SqrMagnitude() > 1e-4f ? Flat(pos - at).Normalized() : Vec3::Back();
        const Vec3 round{from.x * std::cos(a) + from.z * std::sin(a), 0, -from.x * std::sin(a) + from.z * std::cos(a)};
        note_ = enemy.name() + " round the corner";
        if (d < ShootRange(enemy) && Shoot(robot, enemy, dt)) return;  // a clear line on the way ends the walk
        blockedFor_ += dt;
        WalkTo(robot, at + round * kGoRoundDistance, dt, true);
        return;
    }
    // Bullets from a distance; fists once a brawler is at arm's length.
    const bool shoot = hasGun && !Kamikaze(enemy) && (HandToHand(enemy) ? d > kMeleeOnly : d > 2.0f);
    note_ = enemy.name() + " at " + std::to_string(static_cast<int>(d)) + " m";
    if (shoot && d < ShootRange(enemy) && Shoot(robot, enemy, dt)) return;
    if (!StopAiming()) return;
    if (Kamikaze(enemy)) {
        WalkTo(robot, at, dt, true);
        return;
    }
    if (d > kStrikeRange) {
        WalkTo(robot, at, dt, d > 6.0f);
        return;
    }
    // Close enough: face it and strike.
    in_.Hold(kSprint, false);
    const float turn = Yaw(robot.transform().forward(), at - pos);
    in_.SetAxis(kMoveX, std::clamp(turn / 45.0f, -1.0f, 1.0f));
    in_.SetAxis(kMoveY, 0.0f);
    if (std::fabs(turn) < kStrikeCone && strikeWait_ <= 0) {
        in_.Press(kFire2);
        strikeWait_ = kStrikeInterval;
    }
    stuckTime_ = 0;
}

Vec3 Autoplay::NearestStreet(const Vec3& p, bool* row) {
    // The streets are the grid's row and column lines; the point on the nearest centre line.
    const content::CityLayout& city = content::CityLayout::Get();
    float bestX = 0, bestZ = 0, dx = std::numeric_limits<float>::max(), dz = dx;
    for (int j = 0; j <= city.cols(); ++j) {
        const float x = city.Intersection(0, j).x;
        if (std::fabs(p.x - x) < dx) dx = std::fabs(p.x - x), bestX = x;
    }
    for (int i = 0; i <= city.rows(); ++i) {
        const float z = city.Intersection(i, 0).z;
        if (std::fabs(p.z - z) < dz) dz = std::fabs(p.z - z), bestZ = z;
    }
    if (row) *row = dx >= dz;  // a row street runs east-west, at one z
    return dx < dz ? Vec3{bestX, p.y, p.z} : Vec3{p.x, p.y, bestZ};
}

std::vector<Vec3> Autoplay::StreetRoute(const Vec3& from, const Vec3& to) {
    const content::CityLayout& city = content::CityLayout::Get();
    bool aRow = false, bRow = false;
    const Vec3 a = NearestStreet(from, &aRow), b = NearestStreet(to, &bRow);
    std::vector<Vec3> route{a};
    auto nearestColumn = [&](float x) {
        float best = 0, d = std::numeric_limits<float>::max();
        for (int j = 0; j <= city.cols(); ++j) {
            const float cx = city.Intersection(0, j).x;
            if (std::fabs(cx - x) < d) d = std::fabs(cx - x), best = cx;
        }
        return best;
    };
    auto nearestRow = [&](float z) {
        float best = 0, d = std::numeric_limits<float>::max();
        for (int i = 0; i <= city.rows(); ++i) {
            const float rz = city.Intersection(i, 0).z;
            if (std::fabs(rz - z) < d) d = std::fabs(rz - z), best = rz;
        }
        return best;
    };
    if (aRow && !bRow) {
        route.push_back({b.x, 0, a.z});
    } else if (!aRow && bRow) {
        route.push_back({a.x, 0, b.z});
    } else if (aRow && bRow) {
        if (std::fabs(a.z - b.z) > 0.01f) {
            const float x = nearestColumn((a.x + b.x) * 0.5f);
            route.push_back({x, 0, a.z});
            route.push_back({x, 0, b.z});
        }
    } else if (std::fabs(a.x - b.x) > 0.01f) {
        const float z = nearestRow((a.z + b.z) * 0.5f);
        route.push_back({a.x, 0, z});
        route.push_back({b.x, 0, z});
    }
    route.push_back(b);
    route.push_back(to);
    return route;
}

bool Autoplay::StopAiming() {
    if (!aimNshoot::Aiming()) return true;
    in_.SetAxis(kMoveX, 0);
    in_.SetAxis(kMoveY, 0);
    in_.SetAxis(kMouseX, 0);
    in_.SetAxis(kMouseY, 0);
    if (aimWait_ <= 0) {
        in_.Press(kZoom);
        aimWait_ = 0.3f;
    }
    return false;
}

bool Autoplay::Shoot(SceneObject& robot, SceneObject& enemy, float dt) {
    aimNshoot* gun = aimNshoot::Instance.Get();
    Transform* mount = gun ? gun->_shoot.RaycastPoint.Get() : nullptr;
    if (!mount) return false;
    const Vec3 target = AimPoint(enemy);
    const Vec3 origin = mount->position();
    const Vec3 toTarget = target - origin;
    const float range = toTarget.Magnitude();
    // Only with a clear line from the shoulder, and for the bullet's own width from the muzzle
    // (lower than the aim, so a kerb or a fountain's rim takes shots the aim clears); else walk
    // round first.
    RaycastHit block;
    const LayerMask solid = LayerBit(0) | LayerBit(11) | LayerBit(15);
    bool blocked = Physics::Raycast(origin, toTarget / std::max(range, 0.01f), block, range - 0.8f, solid,
                                    QueryTriggerInteraction::Ignore);
    if (Transform* muzzle = gun->_shoot.SpawnPosition.Get(); muzzle && !blocked) {
        // The bullet's path and four lines round it, as far apart as the bullet is wide.
        const Vec3 fromMuzzle = target - muzzle->position();
        const float length = fromMuzzle.Magnitude();
        const Vec3 dir = fromMuzzle / std::max(length, 0.01f);
        const Vec3 side = Flat(Cross(Vec3::Up(), dir)).Normalized() * kBulletClearance;
        const Vec3 up = Vec3::Up() * kBulletClearance;
        // A muzzle over a fountain's rim or against a wall: the shot ends at once.
        if (Physics::CheckSphere(muzzle->position(), kBulletClearance, solid, QueryTriggerInteraction::Ignore))
            blocked = true;
        for (const Vec3& offset : {Vec3::Zero(), side, -side, up, -up})
            if (length > 1.0f && Physics::Raycast(muzzle->position() + offset, dir, block, length - 0.8f, solid,
                                                  QueryTriggerInteraction::Ignore))
                blocked = true;
    }
    if (blocked) {
        note_ += " blocked";
        blockedFor_ += dt;
        return false;
    }
    blockedFor_ = 0;
    note_ += " shooting";
    const float yawError = Yaw(mount->forward(), toTarget);
    // The gun tilts up to 25 degrees: a drone overhead is shot from farther out.
    const float flat = Flat(toTarget).Magnitude();
    if (Flying(enemy) && std::atan2(toTarget.y, std::max(flat, 0.01f)) * kRad2Deg > kMaxElevation) {
        if (!StopAiming()) return true;
        const Vec3 away = Flat(robot.transform().position() - enemy.transform().position());
        const float need = toTarget.y / std::tan((kMaxElevation - 5.0f) * kDeg2Rad);
        const Vec3 dir = away.SqrMagnitude() > 0.01f ? away.Normalized() : Vec3::Back();
        note_ += " backing off";
        WalkTo(robot, Flat(enemy.transform().position()) + dir * (need + 2.0f), dt, false);
        return true;
    }
    in_.Hold(kSprint, false);
    stuckTime_ = 0;
    if (!aimNshoot::Aiming()) {
        // Line up on foot (the stick turns fast and true), then raise the gun.
        const float e = yawError * kDeg2Rad;
        in_.SetAxis(kMoveX, std::sin(e) * 0.2f);
        in_.SetAxis(kMoveY, std::cos(e) * 0.2f);
        in_.SetAxis(kMouseX, 0);
        in_.SetAxis(kMouseY, 0);
        if (std::fabs(yawError) < kAimLineUp && aimWait_ <= 0) {
            in_.Press(kZoom);
            aimWait_ = 0.3f;
            aimTime_ = 0;
        }
        return true;
    }
    aimTime_ += dt;
    offTime_ = std::fabs(yawError) > kAimGiveUp ? offTime_ + dt : 0.0f;
    if (offTime_ > 0.5f || aimTime_ > 8.0f) {
        // Drifted off: lower the gun and line up on foot again.
        offTime_ = 0;
        return StopAiming(), true;
    }
    // Side steps while some gun has the hero in range.
    float strafe = 0.0f;
    const Vec3 pos = robot.transform().position();
    for (SceneObject* e : robot.scene().FindObjectsWithTag("Enemy"))
        if (Alive(*e) && BulletsReach(*e, Distance(e->transform().position(), pos))) {
            strafeLeft_ -= dt;
            const Vec3 side = Flat(robot.transform().right()).Normalized() * strafeDir_;
            if (strafeLeft_ <= 0.0f || Physics::Raycast(pos + Vec3::Up() * 1.0f, side, kStrafeRoom,
                                                        LayerBit(0) | LayerBit(11) | LayerBit(15),
                                                        QueryTriggerInteraction::Ignore)) {
                strafeDir_ = -strafeDir_;
                strafeLeft_ = kStrafeFlip;
            }
            strafe = strafeDir_;
            break;
        }
    in_.SetAxis(kMoveX, strafe);
    in_.SetAxis(kMoveY, 0);
    // The look is smoothed and keeps turning after the swipe ends: swipe for what is still
    // missing once the turn already under way has run out.
    const float frames = 1.0f / std::max(dt * gun->_sidewayLook.LerpSpeed, 1e-4f);
    const float turning = gun->mouseX * gun->_sidewayLook.rotationSpeed * frames;
    in_.SetAxis(kMouseX, std::clamp((yawError - turning) / 4.0f, -1.0f, 1.0f));
    const float elevation = std::asin(std::clamp(toTarget.y / std::max(range, 0.01f), -1.0f, 1.0f)) * kRad2Deg;
    const float current = std::asin(std::clamp(mount->forward().y, -1.0f, 1.0f)) * kRad2Deg;
    const float framesY = 1.0f / std::max(dt * gun->_updownLook.LerpSpeed, 1e-4f);
    const float tilting = gun->mouseY * gun->_updownLook.rotationSpeed * framesY;
    in_.SetAxis(kMouseY, std::clamp((elevation - current - tilting) / 3.0f, -1.0f, 1.0f));
    // Fire when the aim ray passes through the body: a ball for a drone, an upright segment
    // (the trunk) for the rest.
    const Vec3 f = mount->forward();
    const float along = Dot(toTarget, f);
    float miss = (toTarget - f * along).Magnitude();
    if (!Flying(enemy)) {
        const Vec3 base = enemy.transform().position();
        const float height = 1.8f * enemy.transform().lossyScale().y;
        float best = miss;
        for (int k = 0; k <= 6; ++k) {
            const Vec3 p = base + Vec3::Up() * (0.3f + (height - 0.3f) * static_cast<float>(k) / 6.0f) - origin;
            const float a = Dot(p, f);
            if (a > 0) best = std::min(best, (p - f * a).Magnitude());
        }
        miss = best;
    }
    if (trace_) note_ += " yaw " + std::to_string(static_cast<int>(yawError)) + " miss " + std::to_string(miss);
    if (along > 0 && miss < kHitRadius && shotWait_ <= 0) {
        in_.Press(kFire);
        shotWait_ = kShotInterval;
    }
    return true;
}

void Autoplay::WalkTo(SceneObject& robot, const Vec3& target, float dt, bool run) {
    const Vec3 pos = robot.transform().position();
    if (!StopAiming()) return;
    replan_ -= dt;
    if (replan_ <= 0 || Distance(target, pathTarget_) > 3.0f || pathIndex_ >= path_.size()) {
        replan_ = kReplanInterval;
        pathTarget_ = target;
        path_.clear();
        pathIndex_ = 0;
        NavMeshPath p;
        NavMeshHit from, to;
        Vec3 a = pos, b = target;
        if (NavMesh::SamplePosition(pos, from, 3.0f)) a = from.position;
        if (NavMesh::SamplePosition(target, to, 6.0f)) b = to.position;
        if (NavMesh::CalculatePath(a, b, NavMesh::kAllAreas, p) && p.corners.size() >= 2)
            path_.assign(p.corners.begin() + 1, p.corners.end());
        else
            path_ = {target};
    }
    while (pathIndex_ + 1 < path_.size() && Distance(Flat(path_[pathIndex_]), Flat(pos)) < kCornerReach) ++pathIndex_;
    const Vec3 next = path_[std::min(pathIndex_, path_.size() - 1)];

    // Stuck against something: step aside and jump.
    stuckTime_ += dt;
    if (Distance(Flat(pos), Flat(stuckFrom_)) > 1.0f) {
        stuckFrom_ = pos;
        stuckTime_ = 0;
    }
    if (unstick_ > 0) {
        unstick_ -= dt;
        in_.SetAxis(kMoveX, unstickSteer_);
        in_.SetAxis(kMoveY, 0.3f);
        return;
    }
    if (stuckTime_ > kStuckWindow) {
        // Step aside, one way and then the other; every third time jump as well (a jump is
        // spent in the air, so not every time).
        stuckTime_ = 0;
        unstick_ = kUnstickTime;
        ++unstickTries_;
        unstickSteer_ = unstickTries_ % 2 == 0 ? 1.0f : -1.0f;
        if (unstickTries_ % 3 == 0) in_.Press(kJump);
        replan_ = 0;
        return;
    }

    const Transform& t = robot.transform();
    Vec3 dir = Flat(next - pos);
    if (dir.SqrMagnitude() < 1e-4f) {
        in_.SetAxis(kMoveX, 0);
        in_.SetAxis(kMoveY, 0);
        return;
    }
    dir = dir.Normalized();
    // A wall to walk up is for climbing, not for the way to a target: step round it.
    RaycastHit wall;
    const Vec3 chest = pos + Vec3::Up() * 1.1f;
    if (Physics::Raycast(chest, dir, wall, kWallShy, LayerBit(kWalkWallLayer), QueryTriggerInteraction::Ignore)) {
        const Vec3 along = Flat(Cross(wall.normal, Vec3::Up())).Normalized();
        dir = (Dot(along, Flat(next - pos)) >= 0 ? along : -along) + Flat(wall.normal).Normalized() * 0.5f;
        dir = dir.Normalized();
    }
    const float ahead = Dot(dir, Flat(t.forward()).Normalized());
    const float side = Dot(dir, Flat(t.right()).Normalized());
    // Straight at it when roughly facing it, else turn on the spot first.
    in_.SetAxis(kMoveX, side);
    in_.SetAxis(kMoveY, ahead > 0.3f ? ahead : 0.05f);
    in_.Hold(kSprint, run && ahead > 0.8f);
}

// --- The car ---

void Autoplay::InCar(Scene& scene, SceneObject& car, float dt) {
    Manager* m = Manager::Instance.Get();
    Tov_GameController* c = Controller(scene);
    SceneObject* point = nullptr;
    bool ram = false;
    if (StoryMode(m) && c) {
        const Level_Data* L = c->PlayedLevel();
        const int current = c->FinishCount - 1;
        if (L && current >= 0 && current < static_cast<int>(L->Objectives.size())) {
            point = L->Objectives[static_cast<size_t>(current)].FinishPoint.Get();
            const content::LevelPlan& plan = content::StoryLevels()[static_cast<size_t>(c->currentLevel - 1)];
            ram = point && !point->GetComponent<FinishPointTrigger>() && plan.enemies.empty();
            // A fight needs the robot's fists.
            if (point && !point->GetComponent<FinishPointTrigger>() && !ram) {
                in_.SetAxis(kMoveY, -0.3f);
                in_.SetAxis(kMoveX, 0);
                if (Vehicle* v = car.GetComponent<Vehicle>(); v && std::fabs(v->speedKmh()) < 5.0f) ChangeForm(scene, false);
                return;
            }
        }
    }
    if (ram) {
        Vehicle* v = car.GetComponent<Vehicle>();
        SceneObject* target = NearestTraffic(scene, car.transform().position());
        if (!v || !target) {
            Release();
            return;
        }
        const Vec3 pos = car.transform().position();
        const Vec3 tp = target->transform().position();
        const float d = Distance(Flat(tp), Flat(pos));
        if (rammingBack_ > 0) {
            rammingBack_ -= dt;
            in_.SetAxis(kMoveY, -1.0f);
            in_.SetAxis(kMoveX, 0);
            return;
        }
        // Too close and too slow for a ram that counts: back off for a run-up.
        if (d < 10.0f && v->speedKmh() < 45.0f && playTime_ > 1.0f) {
            rammingBack_ = kRunUpTime;
            return;
        }
        Vec3 lead = tp;
        if (auto* body = target->GetComponent<RigidBody>())
            lead = tp + body->velocity() * std::min(2.0f, d / std::max(10.0f, v->speedKmh() / 3.6f));
        // Close in along the streets, then straight at it.
        DriveTo(car, lead, dt, kRamKmh, d < kRamDirect);
        return;
    }
    if (point) {
        DriveTo(car, point->transform().position(), dt, 30.0f);
        return;
    }
    if (!StoryMode(m)) {
        // Free roam: drive up to the nearest enemy, then on foot again.
        SceneObject* enemy = NearestEnemy(scene, car.transform().position(), false);
        Vehicle* v = car.GetComponent<Vehicle>();
        if (!enemy || !v) {
            Release();
            return;
        }
        const float d = Distance(Flat(enemy->transform().position()), Flat(car.transform().position()));
        note_ = "driving to " + enemy->name() + " at " + std::to_string(static_cast<int>(d)) + " m";
        if (d < kCarArrive) {
            in_.SetAxis(kMoveX, 0);
            in_.SetAxis(kMoveY, v->forwardSpeedKmh() > 3.0f ? -1.0f : 0.0f);
            if (std::fabs(v->speedKmh()) < 5.0f) ChangeForm(scene, false);
            return;
        }
        DriveTo(car, enemy->transform().position(), dt, 40.0f);
        return;
    }
    Release();
}

void Autoplay::DriveTo(SceneObject& car, const Vec3& target, float dt, float arriveKmh, bool direct) {
    Vehicle* v = car.GetComponent<Vehicle>();
    if (!v) return;
    const Vec3 pos = car.transform().position();
    replan_ -= dt;
    if (replan_ <= 0 || Distance(target, pathTarget_) > 8.0f || pathIndex_ >= path_.size()) {
        replan_ = 1.0f;
        pathTarget_ = target;
        path_.clear();
        pathIndex_ = 0;
        // Cars keep to the streets: the alleys between buildings that the walking mesh offers
        // are too narrow for them.
        path_ = direct ? std::vector<Vec3>{target} : StreetRoute(pos, target);
    }
    while (pathIndex_ + 1 < path_.size() && Distance(Flat(path_[pathIndex_]), Flat(pos)) < 6.0f) ++pathIndex_;
    const Vec3 next = path_[std::min(pathIndex_, path_.size() - 1)];
    const bool last = pathIndex_ + 1 >= path_.size();

    const float speed = v->forwardSpeedKmh();
    if (unstick_ > 0) {
        unstick_ -= dt;
        in_.SetAxis(kMoveY, -1.0f);
        in_.SetAxis(kMoveX, -unstickSteer_);
        return;
    }
    stuckTime_ += dt;
    if (std::fabs(speed) > 8.0f) stuckTime_ = 0;
    if (stuckTime_ > 2.5f) {
        // Back out steering away from where it wants to go; every other try the other way.
        stuckTime_ = 0;
        unstick_ = 1.5f;
        ++unstickTries_;
        const float side = Yaw(car.transform().forward(), next - pos) > 0 ? 1.0f : -1.0f;
        unstickSteer_ = unstickTries_ % 2 == 0 ? side : -side;
        replan_ = 0;
        return;
    }

    const float turn = Yaw(car.transform().forward(), next - pos);
    const float dist = Distance(Flat(next), Flat(pos));
    float want = kCruiseKmh;
    if (std::fabs(turn) > 40.0f) want = kCornerKmh;
    if (pathIndex_ + 1 < path_.size()) {
        // Slow down before a sharp corner.
        const float corner = std::fabs(Yaw(next - pos, path_[pathIndex_ + 1] - next));
        if (corner > 45.0f && dist < 35.0f) want = std::min(want, kCornerKmh + dist);
    }
    if (last) want = std::max(arriveKmh, std::min(want, dist * 2.0f));
    in_.SetAxis(kMoveX, std::clamp(turn / 30.0f, -1.0f, 1.0f));
    in_.SetAxis(kMoveY, speed < want ? 1.0f : (speed > want + 10.0f ? -0.6f : 0.0f));
}

// --- Report ---

std::string Autoplay::outcome() const { return won_ ? "won" : (lost_ ? "lost" : "running"); }

void Autoplay::AddToReport(Json& report) const {
    report["mode"] = choice_.mode == 1 ? "story" : "free";
    report["level"] = choice_.level;
    report["outcome"] = outcome();
    report["kills"] = kills_;
    report["waves"] = waves_;
    if (const auto& save = SaveData::Instance) {
        report["coins"] = save->Coins;
        report["unlocked_level"] = save->Level;
    }
    if (const HealthManager* h = HealthManager::Instance.Get())
        report["health"] = h->Health;
    else
        report["health"] = lastHealth_;
    int alive = 0;
    if (Scene* s = SceneManager::GetActiveScene())
        for (SceneObject* e : s->FindObjectsWithTag("Enemy"))
            if (Alive(*e)) ++alive;
    report["enemies"] = alive;
}

}  // namespace app
