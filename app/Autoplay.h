// The autoplay bot: plays the game as a person does, through the named inputs and the clicks of
// engine::ScriptedInput. It decides by what a player sees (content::PlayerView: which buttons
// and texts are shown, where the hero, the enemies, the traffic and the objective's beacon are,
// what each enemy is by its look) and never reads the game's state or calls its logic: every
// button is clicked where it is drawn, every move is a stick, every strike a button press.
//
// From the splash screen it walks the menus (main menu, character and mode selection, level
// selection), then plays: on foot it turns toward its target with "Joystick Move X", walks with
// "Joystick Move Y" (running with "Sprint"), strikes with "Fire2", aims with "Zoom" and shoots
// with "Fire" while turning with "Mouse X"; it changes into the car with the HUD's transform
// button to reach far finish points and to ram traffic. It prints one line per event.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <unordered_map>
#include <utility>

#include "content/PlayerView.h"
#include "engine/core/Math.h"
#include "engine/input/ScriptedInput.h"
#include "engine/storage/Json.h"

namespace app {

struct AutoplayChoice {
    int mode = 1;       // 1 story, 0 free roam
    int level = 1;      // story level
    int character = 0;  // roster index
};

class Autoplay {
public:
    // `startDirectly` loads the gameplay scene with the choice when the menus cannot reach it
    // (a level or free roam that the progress has not opened yet).
    Autoplay(engine::ScriptedInput& input, AutoplayChoice choice, std::ostream& out,
             std::function<void()> startDirectly);

    // Reads the scene and sets this frame's inputs; call before each frame.
    void Step(float dt);

    // The run is over: a story level reached its result panel, or the hero died in free roam.
    bool finished() const { return finished_; }
    // 0 after a win, 1 after a loss or while unfinished.
    int exitStatus() const { return won_ ? 0 : 1; }
    // Kills seen so far in this bot's match.
    int kills() const { return kills_; }
    // "won", "lost" or "running".
    std::string outcome() const;
    // Adds mode, outcome, kills and waves.
    void AddToReport(engine::Json& report) const;

private:
    using Enemy = content::SeenEnemy;

    void Menus();
    void PlayerSelection();
    void GamePlay(float dt);
    void Events();
    bool Dismiss();

    void OnFoot(float dt);
    void InCar(float dt);
    void Fight(const Enemy& enemy, float dt);
    // Lines up, raises the gun and fires; false when the target cannot be shot from here.
    bool Shoot(const Enemy& enemy, float dt);
    // Runs out of a brawler's reach (or from a kamikaze drone other than `target`): the open way
    // that leaves the most room from every such threat near by. False when none is close enough
    // to fear.
    bool KeepAway(const Enemy& target, float dt);
    // Where to look for enemies when none is seen: the inner city's crossings in turn, the next
    // once `from` reaches one.
    engine::Vec3 Patrol(const engine::Vec3& from);
    // The nearest point on a street's centre line; `row` tells whether that street runs
    // east-west.
    engine::Vec3 NearestStreet(const engine::Vec3& p, bool* row = nullptr) const;
    // A car's way from `from` to `to` along the streets' centre lines: out to the nearest
    // street, round at most two corners of the grid, then to the point.
    std::vector<engine::Vec3> StreetRoute(const engine::Vec3& from, const engine::Vec3& to) const;
    // Lowers the gun; false while it is still up.
    bool StopAiming();
    void WalkTo(const engine::Vec3& target, float dt, bool run);
    // `direct`: straight at the target, not along the streets.
    void DriveTo(const engine::Vec3& target, float dt, float arriveKmh, bool direct = false);
    bool ChangeForm();
    // What the current objective asks for, as its text on the HUD reads.
    bool ObjectiveWantsCar() const;
    bool ObjectiveIsRams() const;

    // Keeps what is seen of the enemies (Remembered).
    void Remember();
    // The enemies seen or remembered, each with what was last seen of it on screen.
    std::vector<Enemy> Enemies() const;
    const Enemy* NearestEnemy(const std::vector<Enemy>& enemies, const engine::Vec3& from, bool reachableOnFoot) const;
    const content::SeenCar* NearestTraffic(const engine::Vec3& from) const;
    bool ClickButton(const std::string& name, const std::string& under = "");
    void Say(const std::string& line);
    void Release();

    engine::ScriptedInput& in_;
    AutoplayChoice choice_;
    std::ostream& out_;
    std::function<void()> startDirectly_;

    // Menus.
    std::string sceneName_;
    float sceneTime_ = 0;
    float clickWait_ = 0;  // seconds before the next click
    bool triedBuying_ = false;
    bool startedDirectly_ = false;
    bool levelChosen_ = false;

    // Play.
    float playTime_ = 0;
    std::vector<engine::Vec3> path_;
    size_t pathIndex_ = 0;
    engine::Vec3 pathTarget_{};
    float replan_ = 0;
    float strikeWait_ = 0;
    float stuckTime_ = 0;
    engine::Vec3 stuckFrom_{};
    float unstick_ = 0;     // seconds left of an escape move
    float unstickSteer_ = 0;
    int unstickTries_ = 0;
    float transformWait_ = 0;
    float rammingBack_ = 0;  // seconds left of backing off for a run-up
    float aimWait_ = 0;
    float aimTime_ = 0;
    float offTime_ = 0;
    float shotWait_ = 0;
    // The enemy fought now, since when, and its health bar when it was taken on; one that takes
    // no harm for a long while (out of reach, say inside a building) is left alone for a time.
    uint64_t target_ = 0;
    float targetSince_ = 0;
    float targetHealth_ = 0;
    float blockedFor_ = 0;  // how long the shots at the target have had no clear line
    std::vector<std::pair<uint64_t, float>> leftAlone_;  // until when
    bool LeftAlone(uint64_t id) const;
    // What each enemy looked like, and where it was, when last seen; and when that was. One out
    // of sight is still fought where it was, until that spot is in view without it.
    struct Remembered {
        content::SeenEnemy seen;
        float at = 0;
    };
    std::unordered_map<uint64_t, Remembered> remembered_;
    // Where the aim pointed a frame ago: the look keeps turning after a swipe, and how fast it
    // turns now tells how much more it will.
    engine::Vec3 lastAim_{};
    bool lastAimValid_ = false;
    size_t patrol_ = 0;  // the crossing looked round last
    float strafeDir_ = 1.0f;    // side stepped to while aiming under fire
    float strafeLeft_ = 0;      // seconds before stepping the other way
    bool backingOff_ = false;  // running from a brawler until there is room to shoot
    engine::Vec3 backOffTo_{};
    float backOffReplan_ = 0;
    bool trace_ = false;
    bool traceEvery_ = false;
    std::string note_;  // what the bot is at, for the trace

    // What the player sees this frame.
    content::PlayerView v_;

    // Events.
    std::string objectiveText_;
    bool finished_ = false;
    bool won_ = false;
    bool lost_ = false;
    int kills_ = 0, waves_ = 0;
    int64_t coins_ = -1;
    int objectivesDone_ = 0;
    int lastUnlocked_ = 0;
    float lastHealth_ = 0;
};

}  // namespace app
