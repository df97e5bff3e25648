// The autoplay bot: plays the game as a person does, through the named inputs and the clicks of
// engine::ScriptedInput. It reads positions and scene state to decide (which button is shown,
// where the hero, the enemies and the current finish point are) and never calls game logic:
// every button is clicked where it is drawn, every move is a stick, every strike a button press.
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

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/ScriptedInput.h"
#include "engine/storage/Json.h"

namespace engine {
class Scene;
class SceneObject;
class Button;
}  // namespace engine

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
    // Adds mode, level, outcome, kills, waves, coins, unlocked_level, health and enemies.
    void AddToReport(engine::Json& report) const;

private:
    void Menus(engine::Scene& scene);
    void PlayerSelection(engine::Scene& scene);
    void GamePlay(engine::Scene& scene, float dt);
    void Events(engine::Scene& scene);
    bool Dismiss(engine::Scene& scene);

    void OnFoot(engine::Scene& scene, engine::SceneObject& robot, float dt);
    void InCar(engine::Scene& scene, engine::SceneObject& car, float dt);
    void Fight(engine::Scene& scene, engine::SceneObject& robot, engine::SceneObject& enemy, float dt);
    // Lines up, raises the gun and fires; false when the target cannot be shot from here.
    bool Shoot(engine::SceneObject& robot, engine::SceneObject& enemy, float dt);
    // Runs out of a brawler's reach (or from a kamikaze drone other than `target`): the open way
    // that leaves the most room from every such threat near by. False when none is close enough
    // to fear.
    bool KeepAway(engine::Scene& scene, engine::SceneObject& robot, engine::SceneObject& target, float dt);
    // The nearest point on a street's centre line; `row` tells whether that street runs
    // east-west.
    static engine::Vec3 NearestStreet(const engine::Vec3& p, bool* row = nullptr);
    // A car's way from `from` to `to` along the streets' centre lines: out to the nearest
    // street, round at most two corners of the grid, then to the point.
    static std::vector<engine::Vec3> StreetRoute(const engine::Vec3& from, const engine::Vec3& to);
    // Lowers the gun; false while it is still up.
    bool StopAiming();
    void WalkTo(engine::SceneObject& robot, const engine::Vec3& target, float dt, bool run);
    // `direct`: straight at the target, not along the streets.
    void DriveTo(engine::SceneObject& car, const engine::Vec3& target, float dt, float arriveKmh, bool direct = false);
    bool ChangeForm(engine::Scene& scene, bool toCar);

    engine::SceneObject* NearestEnemy(engine::Scene& scene, const engine::Vec3& from, bool reachableOnFoot) const;
    engine::SceneObject* NearestTraffic(engine::Scene& scene, const engine::Vec3& from) const;
    // The shown, clickable button of that name (below `under` when given); null otherwise.
    engine::Button* Clickable(engine::Scene& scene, const std::string& name,
                              engine::SceneObject* under = nullptr) const;
    bool ClickButton(engine::Scene& scene, const std::string& name, engine::SceneObject* under = nullptr);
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
    // The enemy fought now, since when, and its health when it was taken on; one that takes no
    // harm for a long while (out of reach, say inside a building) is left alone for a time.
    engine::Ref<engine::SceneObject> target_;
    float targetSince_ = 0;
    float targetHealth_ = 0;
    float blockedFor_ = 0;  // how long the shots at the target have had no clear line
    std::vector<std::pair<engine::Ref<engine::SceneObject>, float>> leftAlone_;  // until when
    float strafeDir_ = 1.0f;    // side stepped to while aiming under fire
    float strafeLeft_ = 0;      // seconds before stepping the other way
    bool backingOff_ = false;  // running from a brawler until there is room to shoot
    engine::Vec3 backOffTo_{};
    float backOffReplan_ = 0;
    bool trace_ = false;
    bool traceEvery_ = false;
    std::string note_;  // what the bot is at, for the trace

    // Events.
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
