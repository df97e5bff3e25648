#include "app/Autoplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "content/Hud.h"
#include "content/MenuScenes.h"
#include "engine/input/Input.h"
#include "game_flow/SceneContract.h"
#include "game_flow/Scenes.h"

namespace app {

using namespace engine;
using namespace game;
using content::EnemyLook;
using content::HeroView;
using content::PlayerView;
using content::SeenBeacon;
using Weapon = content::EnemyLook::Weapon;
namespace buttons = content::buttons;

namespace {

const Name kMoveX(contract::kMoveXAxis), kMoveY(contract::kMoveYAxis), kSprint(contract::kSprintButton),
    kJump(contract::kJumpButton), kFire(contract::kFireButton), kFire2(contract::kPunchButton), kZoom(contract::kAimButton),
    kMouseX(contract::kLookXAxis), kMouseY(contract::kLookYAxis);

// How a person paces clicks: one, then a short look at what changed.
constexpr float kClickPause = 0.4f;
// On foot.
constexpr float kStrikeRange = 1.15f;    // metres from the enemy's centre for a punch to land
constexpr float kStrikeCone = 25.0f;     // degrees off the hero's facing
constexpr float kStrikeInterval = 0.45f;
constexpr float kCornerReach = 1.6f;
constexpr float kReplanInterval = 0.75f;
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
// One hovering this far above the hero's feet, with the hero under it, is jumped at.
constexpr float kUnderDrone = 1.5f;
constexpr float kDroneOverhead = 2.0f;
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
// The transformation's cinematic, and the pause between two presses of the aim button.
constexpr float kTransformTime = 6.0f;
constexpr float kAimToggle = 0.3f;
// Aiming off by kAimGiveUp for this long, or this long at all, lowers the gun to line up again.
constexpr float kAimDrift = 0.5f;
constexpr float kAimAtMost = 8.0f;
// The hero's up this far from vertical (its cosine) is standing on a wall.
constexpr float kUpright = 0.7f;
// Metres from a street's centre line counted as on the street (room for the car).
constexpr float kOnTheStreet = 3.0f;
// Seconds a closed level's button is looked for before it is started directly.
constexpr float kLockedLevelWait = 2.0f;
// The car is stopped below this; a ram closer than kRunUpRoom below kRunUpKmh backs off first.
constexpr float kStoppedKmh = 5.0f;
constexpr float kRunUpRoom = 10.0f;
constexpr float kRunUpKmh = 45.0f;
// An enemy out of sight for this long is no longer counted on where it was last seen.
constexpr float kForgetAfter = 60.0f;
// A crossing looked round from this close is done with.
constexpr float kPatrolReach = 10.0f;

// The view keeps turning after a swipe and comes to rest at about these rates (per second),
// sideways within a few frames, up and down slowly: what a player learns of the controls' feel.
constexpr float kTurnSettle = 24.0f;
constexpr float kTiltSettle = 0.5f;

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

float Yaw(const Vec3& from, const Vec3& to) {
    Vec3 a = Flat(from), b = Flat(to);
    if (a.SqrMagnitude() < 1e-6f || b.SqrMagnitude() < 1e-6f) return 0;
    return SignedAngle(a, b, Vec3::Up());
}

// Brawlers and the boss fight hand to hand; everything else is shot.
bool HandToHand(const EnemyLook& e) { return e.weapon == Weapon::Fists && e.fists; }

// How close a melee body (a brawler, or a gunner's fists) may come before the bot runs: its
// reach, as its swing shows, and a margin.
float Reach(const EnemyLook& e) { return (HandToHand(e) ? e.reach : kFistReach) + kKeepAwayMargin; }

// Whether the enemy fires bullets (which a side step dodges) that reach `d` metres.
bool BulletsReach(const EnemyLook& e, float d) { return e.weapon == Weapon::Gun && d < e.reach; }

// Whether the enemy's shots reach the hero from where it stands (`d` metres off).
bool ShootsAtHero(const EnemyLook& e, float d) {
    return (e.weapon == Weapon::Gun || e.weapon == Weapon::Laser) && d < e.reach;
}

// A kamikaze drone is a trigger volume that bullets pass through: it is met by walking up to it,
// and it dives.
bool Kamikaze(const EnemyLook& e) { return e.weapon == Weapon::Warhead; }

// From how far the bot shoots: beyond the reach of the enemy's own weapon where the gun can
// (the aim is tilted to the target), else from close enough for the lowered aim ray.
float ShootRange(const EnemyLook& e) {
    const float reach = e.weapon == Weapon::Fists ? 0.0f : e.reach;
    if (reach <= 0) return e.flies ? kShootRange : kGroundShootRange;
    // A drone hovers overhead: its reach is measured slant, the bot's distance along the street.
    return std::clamp(reach + (e.flies ? kOutOfReachAloft : kOutOfReach), kGroundShootRange, kShootRange);
}

// The number a HUD text starts with ("12 / 15", "Wave 3 Has Been Spwaned"), or -1.
int LeadingNumber(const std::string& text, const std::string& after = "") {
    size_t at = 0;
    if (!after.empty()) {
        if (text.rfind(after, 0) != 0) return -1;
        at = after.size();
    }
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    return std::atoi(text.c_str() + at);
}

bool HasWord(const std::string& text, std::initializer_list<const char*> words) {
    std::string lower = " ";
    for (char c : text) lower += std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : ' ';
    lower += ' ';
    for (const char* w : words)
        if (lower.find(" " + std::string(w) + " ") != std::string::npos) return true;
    return false;
}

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

bool Autoplay::ClickButton(const std::string& name, const std::string& under) {
    if (clickWait_ > 0) return false;
    const content::SeenButton* b = v_.Button(name, under);
    if (!b) return false;
    in_.Click(b->at);
    clickWait_ = kClickPause;
    return true;
}

void Autoplay::Step(float dt) {
    v_ = PlayerView::Look();
    if (v_.scene.empty() || finished_) {
        Release();
        return;
    }
    clickWait_ = std::max(0.0f, clickWait_ - dt);
    if (v_.scene != sceneName_) {
        sceneName_ = v_.scene;
        sceneTime_ = 0;
        clickWait_ = kClickPause;
        Release();
        Say("scene " + sceneName_);
    }
    sceneTime_ += dt;
    if (sceneName_ == SceneName(Scenes::GamePlay)) {
        GamePlay(dt);
    } else {
        Menus();
    }
}

// --- Menus ---

void Autoplay::Menus() {
    if (sceneName_ == SceneName(Scenes::SplashScreen)) return;  // it moves on by itself
    if (sceneName_ == SceneName(Scenes::MainMenu)) {
        ClickButton(buttons::kPlay);
        return;
    }
    if (sceneName_ == SceneName(Scenes::PlayerSelection)) {
        PlayerSelection();
        return;
    }
    if (sceneName_ == SceneName(Scenes::LevelSelection)) {
        const std::string level = std::to_string(choice_.level);
        if (levelChosen_) return;  // loading
        if (ClickButton(level)) {
            Say("level " + level + " chosen");
            levelChosen_ = true;
        } else if (clickWait_ <= 0 && sceneTime_ > kLockedLevelWait && !startedDirectly_) {
            // Still closed in this progress: play it anyway, as --level does without the bot.
            Say("level " + level + " is not open yet: starting it directly");
            startedDirectly_ = true;
            if (startDirectly_) startDirectly_();
        }
    }
}

void Autoplay::PlayerSelection() {
    if (clickWait_ > 0) return;
    // The mode panel comes after the character.
    if (v_.Shown("ModePanel")) {
        if (choice_.mode == 1) {
            if (ClickButton(buttons::kStoryMode)) Say("story mode chosen");
            return;
        }
        if (!v_.Shown("FreeRoamLock")) {
            if (ClickButton(buttons::kFreeRoam)) Say("free roam chosen");
        } else if (!startedDirectly_) {
            Say("free roam is still locked: starting it directly");
            startedDirectly_ = true;
            if (startDirectly_) startDirectly_();
        }
        return;
    }
    // Which character is on show, as its name tells a person.
    const int shown = std::max(v_.shownCharacter, 0);
    if (shown < choice_.character) {
        if (!ClickButton(buttons::kNextCharacter)) choice_.character = shown;  // no further
        return;
    }
    if (shown > choice_.character) {
        ClickButton(buttons::kPreviousCharacter);
        return;
    }
    if (ClickButton(buttons::kSelect)) {
        Say("character " + std::to_string(shown) + " selected");
        return;
    }
    // Locked: buy it once; when that does not open it (too few coins), take the first character,
    // which is always open.
    if (!triedBuying_ && ClickButton(buttons::kBuy)) {
        triedBuying_ = true;
        return;
    }
    // (A character opened by level count has nothing to buy.)
    const bool buyable = v_.Button(buttons::kBuy) != nullptr;
    if ((triedBuying_ || !buyable) && shown != 0) {
        Say("character " + std::to_string(shown) + " is locked: taking character 0");
        choice_.character = 0;
    }
}

// --- Play ---

bool Autoplay::Dismiss() {
    if (ClickButton("OkButton")) return true;
    for (int n = 1; n <= 8; ++n)
        if (ClickButton("NextButton", "TutorialMessage" + std::to_string(n))) return true;
    return false;
}

void Autoplay::Events() {
    // The HUD's kill counter and wave announcement.
    if (const int kills = LeadingNumber(v_.Text("KillText")); kills >= 0 && kills != kills_) {
        kills_ = kills;
        Say("kill " + std::to_string(kills_));
    }
    if (const int wave = LeadingNumber(v_.Text("WaveText"), "Wave "); wave > waves_) {
        waves_ = wave;
        Say("wave " + std::to_string(waves_));
    }
    if (v_.coins >= 0) {
        if (coins_ >= 0 && v_.coins != coins_)
            Say("coins " + std::string(v_.coins > coins_ ? "+" : "") + std::to_string(v_.coins - coins_) + " (" +
                std::to_string(v_.coins) + ")");
        coins_ = v_.coins;
    }
    if (lastUnlocked_ && v_.unlockedLevel > lastUnlocked_) Say("level " + std::to_string(v_.unlockedLevel) + " unlocked");
    lastUnlocked_ = v_.unlockedLevel;
    if (trace_ && v_.hero.health < lastHealth_)
        Say("hurt " + std::to_string(static_cast<int>((lastHealth_ - v_.hero.health) * 100)) + "% near " + note_);
    lastHealth_ = v_.hero.health;

    // An objective is done when the HUD shows the next one (or the level is won).
    const bool failed = v_.Shown("LevelFailed");
    const bool complete = v_.Shown("LevelComplete") || v_.Shown("FinalComplete");
    const std::string objective = v_.Text("ObjectiveText");
    if (choice_.mode == 1 && !objectiveText_.empty() && ((!objective.empty() && objective != objectiveText_) ||
                                                         (complete && !failed))) {
        Say("objective " + std::to_string(++objectivesDone_) + " done: " + objectiveText_);
        objectiveText_.clear();
    }
    if (!objective.empty() && !complete && !failed) objectiveText_ = objective;
    if ((failed || complete) && !finished_) {
        won_ = complete && !failed;
        lost_ = !won_;
        Say(won_ ? "win" : "loss");
        if (choice_.mode == 1 || lost_) finished_ = true;
        Release();
    }
}

bool Autoplay::ObjectiveWantsCar() const { return HasWord(objectiveText_, {"car", "cars", "drive", "ram"}); }
bool Autoplay::ObjectiveIsRams() const { return HasWord(objectiveText_, {"ram"}); }

void Autoplay::GamePlay(float dt) {
    playTime_ += dt;
    Events();
    if (finished_) return;
    if (v_.hero.form == HeroView::Form::None) return;
    if (Dismiss()) {
        Release();
        return;
    }
    // While the pause menu covers the game there is nothing to steer.
    if (v_.Button("ResumeButton")) {
        ClickButton("ResumeButton");
        return;
    }
    // Every wait runs down here, whatever the bot is at: a gun left raised when the last enemy
    // falls is lowered on the way to the next point.
    transformWait_ = std::max(0.0f, transformWait_ - dt);
    strikeWait_ = std::max(0.0f, strikeWait_ - dt);
    aimWait_ = std::max(0.0f, aimWait_ - dt);
    shotWait_ = std::max(0.0f, shotWait_ - dt);
    Remember();
    if (trace_ && (traceEvery_ || std::floor(playTime_) != std::floor(playTime_ - dt))) {
        const bool driving = v_.hero.form == HeroView::Form::Car;
        const Vec3 p = v_.hero.position;
        std::string extra;
        if (driving) extra = " " + std::to_string(v_.hero.forwardKmh) + " km/h";
        Say("trace t=" + std::to_string(static_cast<int>(playTime_)) + (driving ? " car " : " robot ") +
            std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + extra +
            (v_.hero.aiming ? " aiming" : "") + " stick " + std::to_string(Input::GetAxis(kMoveX)) + "," +
            std::to_string(Input::GetAxis(kMoveY)) + " " + note_);
    }
    if (v_.hero.form == HeroView::Form::Car) {
        InCar(dt);
    } else if (v_.hero.form == HeroView::Form::Robot) {
        OnFoot(dt);
    } else {
        Release();  // the transformation plays
    }
}

void Autoplay::Remember() {
    for (const Enemy& e : v_.enemies) {
        Remembered& r = remembered_[e.id];
        if (e.onScreen) {
            r.seen = e;
        } else {
            // A dot on the minimap: it is where the dot is, and what it looked like.
            r.seen.id = e.id;
            r.seen.position = e.position;
            r.seen.aimPoint = e.position + (r.seen.look.flies ? Vec3::Zero() : Vec3::Up() * 1.0f);
            r.seen.onScreen = false;
        }
        r.at = playTime_;
    }
    // Gone from where it was seen (killed, or moved off): forgotten once that spot is in view or
    // close by, or after a while.
    std::erase_if(remembered_, [&](const auto& entry) {
        const Remembered& r = entry.second;
        if (r.at == playTime_) return false;
        const float d = Distance(Flat(r.seen.position), Flat(v_.hero.position));
        return playTime_ - r.at > kForgetAfter || d < PlayerView::kNearRange || v_.InView(r.seen.aimPoint);
    });
}

std::vector<Autoplay::Enemy> Autoplay::Enemies() const {
    std::vector<Enemy> out;
    for (const auto& [id, r] : remembered_) {
        Enemy known = r.seen;
        if (!known.onScreen) known.aimPoint = known.position + (known.look.flies ? Vec3::Zero() : Vec3::Up() * 1.0f);
        out.push_back(known);
    }
    // The same order every frame, whatever the map's: the nearest-first choice breaks ties by it.
    std::sort(out.begin(), out.end(), [](const Enemy& a, const Enemy& b) { return a.id < b.id; });
    return out;
}

bool Autoplay::LeftAlone(uint64_t id) const {
    for (const auto& [o, until] : leftAlone_)
        if (o == id && until > playTime_) return true;
    return false;
}

const Autoplay::Enemy* Autoplay::NearestEnemy(const std::vector<Enemy>& enemies, const Vec3& from,
                                             bool reachableOnFoot) const {
    const Enemy* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    auto leftAlone = [&](uint64_t id) { return LeftAlone(id); };
    // One left alone is taken on again when nothing else is left: the clock may be running.
    for (const bool skipLeftAlone : {true, false}) {
        for (const Enemy& e : enemies) {
            if ((reachableOnFoot && e.look.flies) || (skipLeftAlone && leftAlone(e.id))) continue;
            // A kamikaze drone wanders its route until it sees the hero: the others come first; and
            // one that is shooting at the hero comes before one that is not.
            const float flat = Distance(Flat(e.position), Flat(from));
            float d = flat + (Kamikaze(e.look) ? kKamikazeDetour : 0.0f) - (ShootsAtHero(e.look, flat) ? kShooterFirst : 0.0f);
            if (d < bestD) {
                bestD = d;
                best = &e;
            }
        }
        if (best) break;
    }
    return best;
}

const content::SeenCar* Autoplay::NearestTraffic(const Vec3& from) const {
    const content::SeenCar* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (const content::SeenCar& c : v_.Traffic()) {
        const float d = Distance(c.position, from);
        if (d < bestD) {
            bestD = d;
            best = &c;
        }
    }
    return best;
}

bool Autoplay::ChangeForm() {
    if (transformWait_ > 0) return false;
    const bool toCar = v_.hero.form == HeroView::Form::Robot;
    if (ClickButton(content::hud::kTransformButton)) {
        Say(toCar ? "transform to car" : "transform to robot");
        transformWait_ = kTransformTime;
        Release();
        return true;
    }
    return false;
}

void Autoplay::OnFoot(float dt) {
    const HeroView& hero = v_.hero;
    const Vec3 pos = hero.position;
    // Up a wall after all: turn round until facing down it, then walk down.
    if (hero.up.y < kUpright) {
        note_ = "down the wall";
        in_.Hold(kSprint, false);
        const bool facingDown = hero.forward.y < -kUpright;
        in_.SetAxis(kMoveX, facingDown ? 0.0f : 1.0f);
        in_.SetAxis(kMoveY, facingDown ? 1.0f : 0.0f);
        return;
    }
    if (!hero.aiming) {
        in_.SetAxis(kMouseX, 0);
        in_.SetAxis(kMouseY, 0);
    }

    // What to do: the current objective's beacon in story mode; the nearest enemy in free roam.
    const bool story = choice_.mode == 1;
    const SeenBeacon* beacon = v_.beacons.empty() ? nullptr : &v_.beacons.front();
    bool fight = !story;
    bool wantsCar = false;
    if (story) {
        // No beacon lit: the tutorial is on (walked by its buttons, see Dismiss), or nothing yet.
        if (!beacon) {
            note_ = "waiting";
            Release();
            return;
        }
        const bool reach = beacon->kind == SeenBeacon::Kind::Reach;
        fight = !reach;
        if (ObjectiveWantsCar()) {
            if (fight && ObjectiveIsRams()) wantsCar = true;  // the target is met by rams
            if (reach && Distance(Flat(beacon->position), Flat(pos)) > kDriveDistance) wantsCar = true;
        }
    }
    if (wantsCar) {
        // A gun still raised from the last shot is lowered first: aiming, the robot's HUD has no
        // transform button to press.
        if (!StopAiming()) return;
        // Out on the open street first: the car needs room to get going.
        const Vec3 street = NearestStreet(pos);
        if (Distance(Flat(street), Flat(pos)) > kOnTheStreet) {
            WalkTo(street, dt, true);
            return;
        }
        Release();
        ChangeForm();
        return;
    }

    note_.clear();
    if (fight) {
        const std::vector<Enemy> enemies = Enemies();
        const Enemy* enemy = NearestEnemy(enemies, pos, !hero.hasGun);
        // Free roam: far enemies are driven to.
        if (enemy && !story && Distance(Flat(enemy->position), Flat(pos)) > kCarTrip && !hero.aiming) {
            const Vec3 street = NearestStreet(pos);
            if (Distance(Flat(street), Flat(pos)) > kOnTheStreet) {
                WalkTo(street, dt, true);
            } else {
                Release();
                ChangeForm();
            }
            return;
        }
        if (enemy) {
            Fight(*enemy, dt);
            return;
        }
        // Story: nothing alive yet in sight; go to where the fight is marked.
        if (beacon) {
            WalkTo(beacon->position, dt, true);
            return;
        }
        // Free roam with nothing on the minimap or in view: round the inner city's crossings,
        // where the waves come, until one shows up.
        note_ = "looking round";
        WalkTo(Patrol(pos), dt, true);
        return;
        Release();
        return;
    }
    if (beacon) {
        WalkTo(beacon->position, dt, true);
        return;
    }
    Release();
}

bool Autoplay::KeepAway(const Enemy& target, float dt) {
    const Vec3 pos = v_.hero.position;
    // How near an enemy may come: a brawler's or gunner's reach; a kamikaze drone's dive range,
    // unless drones are what is being met.
    auto keepOut = [&](const Enemy& e) {
        if (e.look.fists) return Reach(e.look);
        if (Kamikaze(e.look) && !Kamikaze(target.look)) return kKamikazeShy;
        return 0.0f;
    };
    // The threats near by, and how far inside its keep-out the closest one is.
    std::vector<Vec3> near;
    float worst = std::numeric_limits<float>::max();
    for (const Enemy& e : Enemies()) {
        const float out = keepOut(e);
        if (out <= 0.0f) continue;
        const float d = Distance(Flat(e.position), Flat(pos));
        if (d > out + kBackOffRoom * 2.0f) continue;
        near.push_back(e.position);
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
        for (const Vec3& e : near) away += Flat(pos - e).Normalized();
        float best = -std::numeric_limits<float>::max();
        Vec3 bestDir = away.SqrMagnitude() > 1e-4f ? away.Normalized() : Flat(-v_.hero.forward).Normalized();
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 22.5f * kDeg2Rad;
            const Vec3 dir{std::sin(a), 0, std::cos(a)};
            const float open = PlayerView::OpenDistance(pos + Vec3::Up() * 1.0f, dir, kBackOffStep);
            if (open < 2.0f) continue;
            const Vec3 end = pos + dir * open;
            float room = std::numeric_limits<float>::max();
            for (const Vec3& e : near) room = std::min(room, Distance(Flat(end), Flat(e)));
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
    WalkTo(backOffTo_, dt, true);
    return true;
}

void Autoplay::Fight(const Enemy& enemy, float dt) {
    const Vec3 pos = v_.hero.position;
    const Vec3 at = enemy.position;
    // Time spent within shooting range of it counts; walking up to it does not.
    const float range = Distance(Flat(at), Flat(pos));
    if (target_ != enemy.id || enemy.healthBar < targetHealth_) {
        if (target_ != enemy.id) blockedFor_ = 0;
        target_ = enemy.id;
        targetSince_ = 0;
        targetHealth_ = enemy.healthBar;
    } else if (range < ShootRange(enemy.look) && (targetSince_ += dt) > kGiveUpAfter) {
        std::erase_if(leftAlone_, [&](const auto& entry) { return entry.second <= playTime_; });
        leftAlone_.emplace_back(enemy.id, playTime_ + kLeaveAloneFor);
        target_ = 0;
        if (trace_) Say("leaving an enemy alone: it takes no harm from here");
        targetSince_ = 0;
    }
    const float d = range;
    // One the gun has not harmed in all this time (it stands where no shot reaches it, deep in
    // an alley between buildings, say) is taken on again only when nothing else is left: then
    // with fists, up close, without backing away from its own.
    const bool byHand = LeftAlone(enemy.id) && !enemy.look.flies && !enemy.look.fixed;
    const bool hasGun = v_.hero.hasGun && !byHand;
    // With the gun, no brawler is let within reach: run for room, then shoot.
    if (hasGun && KeepAway(enemy, dt)) return;
    // No clear shot for a while (it stands round a corner): walk round it for one.
    if (hasGun && blockedFor_ > kBlockedGoRound) {
        const int turn = static_cast<int>(blockedFor_ / kBlockedGoRound);
        const float a = (turn % 2 == 0 ? -1.0f : 1.0f) * 60.0f * static_cast<float>((turn + 1) / 2) * kDeg2Rad;
        const Vec3 from = Flat(pos - at).SqrMagnitude() > 1e-4f ? Flat(pos - at).Normalized() : Vec3::Back();
        const Vec3 round{from.x * std::cos(a) + from.z * std::sin(a), 0, -from.x * std::sin(a) + from.z * std::cos(a)};
        note_ = "enemy round the corner";
        if (d < ShootRange(enemy.look) && Shoot(enemy, dt)) return;  // a clear line on the way ends the walk
        blockedFor_ += dt;
        WalkTo(at + round * kGoRoundDistance, dt, true);
        return;
    }
    // Bullets from a distance; fists once a brawler is at arm's length.
    const bool shoot = hasGun && !Kamikaze(enemy.look) && (HandToHand(enemy.look) ? d > kMeleeOnly : d > 2.0f);
    note_ = "enemy at " + std::to_string(static_cast<int>(d)) + " m";
    if (trace_)
        note_ += std::string(enemy.onScreen ? " seen" : " remembered") + " weapon " +
                 std::to_string(static_cast<int>(enemy.look.weapon)) + (enemy.look.flies ? " flies" : "") + " y " +
                 std::to_string(static_cast<int>(enemy.position.y)) + (byHand ? " by hand" : "");
    if (shoot && d < ShootRange(enemy.look) && Shoot(enemy, dt)) return;
    if (!StopAiming()) return;
    if (Kamikaze(enemy.look)) {
        // Hovering overhead out of reach of a walk: a jump sets it off.
        if (d < kUnderDrone && at.y - v_.hero.position.y > kDroneOverhead && strikeWait_ <= 0) {
            in_.Press(kJump);
            strikeWait_ = kStrikeInterval * 2.0f;
        }
        WalkTo(at, dt, true);
        return;
    }
    if (d > kStrikeRange) {
        WalkTo(at, dt, d > 6.0f);
        return;
    }
    // Close enough: face it and strike.
    in_.Hold(kSprint, false);
    const float turn = Yaw(v_.hero.forward, at - pos);
    in_.SetAxis(kMoveX, std::clamp(turn / 45.0f, -1.0f, 1.0f));
    in_.SetAxis(kMoveY, 0.0f);
    if (std::fabs(turn) < kStrikeCone && strikeWait_ <= 0) {
        in_.Press(kFire2);
        strikeWait_ = kStrikeInterval;
    }
    stuckTime_ = 0;
}

Vec3 Autoplay::Patrol(const Vec3& from) {
    const size_t nx = v_.streetsX.size(), nz = v_.streetsZ.size();
    if (nx < 2 || nz < 2) return from;
    // The crossings of the middle half of the streets, walked round in rows.
    const size_t x0 = nx / 4, x1 = nx - 1 - nx / 4, z0 = nz / 4, z1 = nz - 1 - nz / 4;
    const size_t cols = x1 - x0 + 1, count = cols * (z1 - z0 + 1);
    auto point = [&](size_t k) {
        const size_t row = k / cols, col = row % 2 == 0 ? k % cols : cols - 1 - k % cols;
        return Vec3{v_.streetsX[x0 + col], 0, v_.streetsZ[z0 + row]};
    };
    if (Distance(Flat(point(patrol_ % count)), Flat(from)) < kPatrolReach) ++patrol_;
    return point(patrol_ % count);
}

Vec3 Autoplay::NearestStreet(const Vec3& p, bool* row) const {
    // The streets are the grid's row and column lines; the point on the nearest centre line.
    float bestX = 0, bestZ = 0, dx = std::numeric_limits<float>::max(), dz = dx;
    for (const float x : v_.streetsX)
        if (std::fabs(p.x - x) < dx) dx = std::fabs(p.x - x), bestX = x;
    for (const float z : v_.streetsZ)
        if (std::fabs(p.z - z) < dz) dz = std::fabs(p.z - z), bestZ = z;
    if (row) *row = dx >= dz;  // a row street runs east-west, at one z
    return dx < dz ? Vec3{bestX, p.y, p.z} : Vec3{p.x, p.y, bestZ};
}

std::vector<Vec3> Autoplay::StreetRoute(const Vec3& from, const Vec3& to) const {
    bool aRow = false, bRow = false;
    const Vec3 a = NearestStreet(from, &aRow), b = NearestStreet(to, &bRow);
    std::vector<Vec3> route{a};
    auto nearest = [](const std::vector<float>& lines, float v) {
        float best = 0, d = std::numeric_limits<float>::max();
        for (const float l : lines)
            if (std::fabs(l - v) < d) d = std::fabs(l - v), best = l;
        return best;
    };
    if (aRow && !bRow) {
        route.push_back({b.x, 0, a.z});
    } else if (!aRow && bRow) {
        route.push_back({a.x, 0, b.z});
    } else if (aRow && bRow) {
        if (std::fabs(a.z - b.z) > 0.01f) {
            const float x = nearest(v_.streetsX, (a.x + b.x) * 0.5f);
            route.push_back({x, 0, a.z});
            route.push_back({x, 0, b.z});
        }
    } else if (std::fabs(a.x - b.x) > 0.01f) {
        const float z = nearest(v_.streetsZ, (a.z + b.z) * 0.5f);
        route.push_back({a.x, 0, z});
        route.push_back({b.x, 0, z});
    }
    route.push_back(b);
    route.push_back(to);
    return route;
}

bool Autoplay::StopAiming() {
    if (!v_.hero.aiming) return true;
    in_.SetAxis(kMoveX, 0);
    in_.SetAxis(kMoveY, 0);
    in_.SetAxis(kMouseX, 0);
    in_.SetAxis(kMouseY, 0);
    if (aimWait_ <= 0) {
        in_.Press(kZoom);
        aimWait_ = kAimToggle;
    }
    return false;
}

bool Autoplay::Shoot(const Enemy& enemy, float dt) {
    const HeroView& hero = v_.hero;
    if (!hero.hasGun) return false;
    const Vec3 target = enemy.aimPoint;
    const Vec3 origin = hero.aimOrigin;
    const Vec3 toTarget = target - origin;
    const float range = toTarget.Magnitude();
    // Only with a clear line from the shoulder, and for the bullet's own width from the muzzle
    // (lower than the aim, so a kerb or a fountain's rim takes shots the aim clears); else walk
    // round first.
    const Vec3 dirToTarget = toTarget / std::max(range, 0.01f);
    bool blocked = PlayerView::Blocked(origin, origin + dirToTarget * std::max(range - 0.8f, 0.0f));
    if (!blocked) {
        // The bullet's path and four lines round it, as far apart as the bullet is wide.
        const Vec3 muzzle = hero.muzzle;
        const Vec3 fromMuzzle = target - muzzle;
        const float length = fromMuzzle.Magnitude();
        const Vec3 dir = fromMuzzle / std::max(length, 0.01f);
        const Vec3 side = Flat(Cross(Vec3::Up(), dir)).Normalized() * kBulletClearance;
        const Vec3 up = Vec3::Up() * kBulletClearance;
        // A muzzle over a fountain's rim or against a wall: the shot ends at once.
        if (PlayerView::SolidAt(muzzle, kBulletClearance)) blocked = true;
        for (const Vec3& offset : {Vec3::Zero(), side, -side, up, -up})
            if (length > 1.0f && PlayerView::Blocked(muzzle + offset, muzzle + offset + dir * (length - 0.8f))) blocked = true;
    }
    if (blocked) {
        note_ += " blocked";
        blockedFor_ += dt;
        return false;
    }
    blockedFor_ = 0;
    note_ += " shooting";
    const float yawError = Yaw(hero.aimForward, toTarget);
    // The gun tilts up to 25 degrees: a drone overhead is shot from farther out.
    const float flat = Flat(toTarget).Magnitude();
    if (enemy.look.flies && std::atan2(toTarget.y, std::max(flat, 0.01f)) * kRad2Deg > kMaxElevation) {
        if (!StopAiming()) return true;
        const Vec3 away = Flat(hero.position - enemy.position);
        const float need = toTarget.y / std::tan((kMaxElevation - 5.0f) * kDeg2Rad);
        const Vec3 dir = away.SqrMagnitude() > 0.01f ? away.Normalized() : Vec3::Back();
        note_ += " backing off";
        WalkTo(Flat(enemy.position) + dir * (need + 2.0f), dt, false);
        return true;
    }
    in_.Hold(kSprint, false);
    stuckTime_ = 0;
    if (!hero.aiming) {
        // Line up on foot (the stick turns fast and true), then raise the gun.
        const float e = yawError * kDeg2Rad;
        in_.SetAxis(kMoveX, std::sin(e) * 0.2f);
        in_.SetAxis(kMoveY, std::cos(e) * 0.2f);
        in_.SetAxis(kMouseX, 0);
        in_.SetAxis(kMouseY, 0);
        if (std::fabs(yawError) < kAimLineUp && aimWait_ <= 0) {
            in_.Press(kZoom);
            aimWait_ = kAimToggle;
            aimTime_ = 0;
        }
        lastAimValid_ = false;
        return true;
    }
    aimTime_ += dt;
    offTime_ = std::fabs(yawError) > kAimGiveUp ? offTime_ + dt : 0.0f;
    if (offTime_ > kAimDrift || aimTime_ > kAimAtMost) {
        // Drifted off: lower the gun and line up on foot again.
        offTime_ = 0;
        return StopAiming(), true;
    }
    // Side steps while some gun has the hero in range.
    float strafe = 0.0f;
    const Vec3 pos = hero.position;
    for (const Enemy& e : Enemies())
        if (BulletsReach(e.look, Distance(e.position, pos))) {
            strafeLeft_ -= dt;
            const Vec3 side = Flat(hero.right).Normalized() * strafeDir_;
            const Vec3 chest = pos + Vec3::Up() * 1.0f;
            if (strafeLeft_ <= 0.0f || PlayerView::Blocked(chest, chest + side * kStrafeRoom)) {
                strafeDir_ = -strafeDir_;
                strafeLeft_ = kStrafeFlip;
            }
            strafe = strafeDir_;
            break;
        }
    in_.SetAxis(kMoveX, strafe);
    in_.SetAxis(kMoveY, 0);
    // The look keeps turning after the swipe ends, coming to rest at kTurnSettle and kTiltSettle:
    // what it turned in the last frame tells what it has still to turn, and only what is missing
    // beyond that is swiped.
    const Vec3 f = hero.aimForward;
    float turning = 0, tilting = 0;
    if (lastAimValid_ && dt > 0) {
        turning = Yaw(lastAim_, f) / std::max(dt * kTurnSettle, 1e-4f);
        tilting = (std::asin(std::clamp(f.y, -1.0f, 1.0f)) - std::asin(std::clamp(lastAim_.y, -1.0f, 1.0f))) *
                  kRad2Deg / std::max(dt * kTiltSettle, 1e-4f);
    }
    lastAim_ = f;
    lastAimValid_ = true;
    in_.SetAxis(kMouseX, std::clamp((yawError - turning) / 4.0f, -1.0f, 1.0f));
    const float elevation = std::asin(std::clamp(toTarget.y / std::max(range, 0.01f), -1.0f, 1.0f)) * kRad2Deg;
    const float current = std::asin(std::clamp(f.y, -1.0f, 1.0f)) * kRad2Deg;
    in_.SetAxis(kMouseY, std::clamp((elevation - current - tilting) / 3.0f, -1.0f, 1.0f));
    // Fire when the aim ray passes through the body: a ball for a drone, an upright segment
    // (the trunk) for the rest.
    const float along = Dot(toTarget, f);
    float miss = (toTarget - f * along).Magnitude();
    if (!enemy.look.flies) {
        const Vec3 base = enemy.position;
        const float height = enemy.height > 0 ? enemy.height : 1.8f;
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

void Autoplay::WalkTo(const Vec3& target, float dt, bool run) {
    const HeroView& hero = v_.hero;
    const Vec3 pos = hero.position;
    if (!StopAiming()) return;
    replan_ -= dt;
    if (replan_ <= 0 || Distance(target, pathTarget_) > 3.0f || pathIndex_ >= path_.size()) {
        replan_ = kReplanInterval;
        pathTarget_ = target;
        path_ = PlayerView::WalkingWay(pos, target);
        pathIndex_ = 0;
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

    Vec3 dir = Flat(next - pos);
    if (dir.SqrMagnitude() < 1e-4f) {
        in_.SetAxis(kMoveX, 0);
        in_.SetAxis(kMoveY, 0);
        return;
    }
    dir = dir.Normalized();
    // A wall to walk up is for climbing, not for the way to a target: step round it.
    Vec3 normal;
    if (PlayerView::WalkableWallAhead(pos + Vec3::Up() * 1.1f, dir, kWallShy, &normal)) {
        const Vec3 along = Flat(Cross(normal, Vec3::Up())).Normalized();
        dir = (Dot(along, Flat(next - pos)) >= 0 ? along : -along) + Flat(normal).Normalized() * 0.5f;
        dir = dir.Normalized();
    }
    const float ahead = Dot(dir, Flat(hero.forward).Normalized());
    const float side = Dot(dir, Flat(hero.right).Normalized());
    // Straight at it when roughly facing it, else turn on the spot first.
    in_.SetAxis(kMoveX, side);
    in_.SetAxis(kMoveY, ahead > 0.3f ? ahead : 0.05f);
    in_.Hold(kSprint, run && ahead > 0.8f);
}

// --- The car ---

void Autoplay::InCar(float dt) {
    const HeroView& hero = v_.hero;
    const bool story = choice_.mode == 1;
    const SeenBeacon* beacon = v_.beacons.empty() ? nullptr : &v_.beacons.front();
    bool ram = false;
    if (story && beacon) {
        const bool fight = beacon->kind == SeenBeacon::Kind::Fight;
        ram = fight && ObjectiveIsRams();
        // A fight needs the robot's fists.
        if (fight && !ram) {
            in_.SetAxis(kMoveY, -0.3f);
            in_.SetAxis(kMoveX, 0);
            if (hero.speedKmh < kStoppedKmh) ChangeForm();
            return;
        }
    }
    if (ram) {
        const content::SeenCar* target = NearestTraffic(hero.position);
        if (!target) {
            Release();
            return;
        }
        const Vec3 pos = hero.position;
        const Vec3 tp = target->position;
        const float d = Distance(Flat(tp), Flat(pos));
        if (rammingBack_ > 0) {
            rammingBack_ -= dt;
            in_.SetAxis(kMoveY, -1.0f);
            in_.SetAxis(kMoveX, 0);
            return;
        }
        // Too close and too slow for a ram that counts: back off for a run-up.
        if (d < kRunUpRoom && hero.speedKmh < kRunUpKmh && playTime_ > 1.0f) {
            rammingBack_ = kRunUpTime;
            return;
        }
        const Vec3 lead = tp + target->velocity * std::min(2.0f, d / std::max(10.0f, hero.speedKmh / 3.6f));
        // Close in along the streets, then straight at it.
        DriveTo(lead, dt, kRamKmh, d < kRamDirect);
        return;
    }
    if (beacon) {
        DriveTo(beacon->position, dt, 30.0f);
        return;
    }
    if (!story) {
        // Free roam: drive up to the nearest enemy, then on foot again.
        const std::vector<Enemy> enemies = Enemies();
        const Enemy* enemy = NearestEnemy(enemies, hero.position, false);
        if (!enemy) {
            // Nothing on the map or in view: round the inner city's crossings.
            note_ = "looking round by car";
            DriveTo(Patrol(hero.position), dt, 30.0f);
            return;
        }
        const float d = Distance(Flat(enemy->position), Flat(hero.position));
        note_ = "driving to an enemy at " + std::to_string(static_cast<int>(d)) + " m";
        if (d < kCarArrive) {
            in_.SetAxis(kMoveX, 0);
            in_.SetAxis(kMoveY, hero.forwardKmh > 3.0f ? -1.0f : 0.0f);
            if (hero.speedKmh < kStoppedKmh) ChangeForm();
            return;
        }
        DriveTo(enemy->position, dt, 40.0f);
        return;
    }
    Release();
}

void Autoplay::DriveTo(const Vec3& target, float dt, float arriveKmh, bool direct) {
    const HeroView& hero = v_.hero;
    const Vec3 pos = hero.position;
    replan_ -= dt;
    if (replan_ <= 0 || Distance(target, pathTarget_) > 8.0f || pathIndex_ >= path_.size()) {
        replan_ = 1.0f;
        pathTarget_ = target;
        path_.clear();
        pathIndex_ = 0;
        // Cars keep to the streets: the alleys between buildings that the walking way offers
        // are too narrow for them.
        path_ = direct ? std::vector<Vec3>{target} : StreetRoute(pos, target);
    }
    while (pathIndex_ + 1 < path_.size() && Distance(Flat(path_[pathIndex_]), Flat(pos)) < 6.0f) ++pathIndex_;
    const Vec3 next = path_[std::min(pathIndex_, path_.size() - 1)];
    const bool last = pathIndex_ + 1 >= path_.size();

    const float speed = hero.forwardKmh;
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
        const float side = Yaw(hero.forward, next - pos) > 0 ? 1.0f : -1.0f;
        unstickSteer_ = unstickTries_ % 2 == 0 ? side : -side;
        replan_ = 0;
        return;
    }

    const float turn = Yaw(hero.forward, next - pos);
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
    report["outcome"] = outcome();
    report["kills"] = kills_;
    report["waves"] = waves_;
}

}  // namespace app
