// PlayerView: what a player of the running game can see, read-only, gathered for the autoplay
// bot once a frame: the enemies on the minimap (where) and on screen (also what they are, by look,
// and how full their health bars are), the traffic driving by, the objective's beacon, the
// HUD's texts, panels and buttons, the progress as the menus show it, and the hero as the player
// sees it. It can also look along the city (is the way open, where do the streets run). It offers
// nothing that changes the game and nothing a player cannot see: no enemy's ranges or health
// numbers, no level table, no control smoothing.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "content/EnemyRoster.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class Scene;
}

namespace content {

struct SeenEnemy {
    uint64_t id = 0;           // the same enemy from frame to frame (and from run to run)
    engine::Vec3 position;     // its feet (a drone's body)
    bool onScreen = false;     // in the camera's view, or close by
    // What the player sees of it while it is on screen (else the defaults):
    EnemyLook look;
    engine::Vec3 aimPoint;     // the middle of its body
    float height = 0;          // its body's height as drawn
    float healthBar = 1;       // its health bar's fill, 0 to 1
};

// A computer-driven car, as it drives by.
struct SeenCar {
    engine::Vec3 position, velocity;
};

// The current objective's beacon: a red one where a fight is, a blue ring at a finish point.
struct SeenBeacon {
    enum class Kind { Fight, Reach };
    Kind kind = Kind::Reach;
    engine::Vec3 position;
};

// A button on screen that a click would press: its object name, the names of the objects above
// it ("HUDCanvas/TutorialMessage2"), and where it is drawn (pixels from the top left).
struct SeenButton {
    std::string name, path;
    engine::Vec2 at;
};

struct HeroView {
    enum class Form { None, Robot, Car, Changing };
    Form form = Form::None;
    engine::Vec3 position, forward, right, up;
    float health = 0;            // the health bar's fill, 0 to 1
    bool hasGun = false;         // the HUD offers the aim button
    bool aiming = false;         // the aim view is up
    engine::Vec3 aimOrigin;      // the aim view's eye
    engine::Vec3 aimForward;     // the way its crosshair points
    engine::Vec3 muzzle;         // the gun's tip, where a shot leaves
    float speedKmh = 0;          // the car's dashboard
    float forwardKmh = 0;        // the same, negative while it rolls backwards
};

class PlayerView {
public:
    // Enemies farther than this are beyond what the player makes out on screen; those nearer
    // than kNearRange are noticed anywhere round the hero.
    static constexpr float kSightRange = 150.0f;
    static constexpr float kNearRange = 15.0f;

    // What the active scene shows now.
    static PlayerView Look();

    std::string scene;
    HeroView hero;
    std::vector<SeenEnemy> enemies;  // alive, on the minimap or on screen
    // The computer-driven cars (gathered when first asked for).
    const std::vector<SeenCar>& Traffic() const;
    std::vector<SeenBeacon> beacons;
    // Every button a click would press now (gathered when first asked for).
    const std::vector<SeenButton>& Buttons() const;
    // The progress as the menus show it.
    int64_t coins = -1;
    int unlockedLevel = 0;
    // The character on show in the selection (by its name label), or -1.
    int shownCharacter = -1;
    // The streets' centre lines, as the minimap draws them: x of those running north-south, z
    // of those running east-west.
    std::vector<float> streetsX, streetsZ;

    // Whether a point would be on screen now (in the camera's view, within kSightRange), so
    // that anything standing there would be seen.
    bool InView(const engine::Vec3& point) const;

    // The clickable button of that name (under an object of that name when `under` is given).
    const SeenButton* Button(const std::string& name, const std::string& under = "") const;
    // Whether a UI element of that name is on screen.
    bool Shown(const std::string& name) const;
    // The text of the shown UI text of that name; empty when none is shown.
    std::string Text(const std::string& name) const;

    // Looking along the city (its solid ground and walls):
    // whether anything solid lies on the line from `from` to `to`;
    static bool Blocked(const engine::Vec3& from, const engine::Vec3& to);
    // whether anything solid lies within `radius` of `point`;
    static bool SolidAt(const engine::Vec3& point, float radius);
    // how far from `from` along `dir` the way is open, up to `max`;
    static float OpenDistance(const engine::Vec3& from, const engine::Vec3& dir, float max);
    // whether a wall the hero can walk up stands within `max` along `dir` (its face's normal);
    static bool WalkableWallAhead(const engine::Vec3& from, const engine::Vec3& dir, float max, engine::Vec3* normal);
    // a walking way from `from` to `to` along the streets and pavements (its corners, without
    // `from`), or the straight line when there is none.
    static std::vector<engine::Vec3> WalkingWay(const engine::Vec3& from, const engine::Vec3& to);

private:
    engine::Scene* scene_ = nullptr;
    const engine::Camera* camera_ = nullptr;
    mutable bool buttonsRead_ = false;
    mutable std::vector<SeenButton> buttons_;
    mutable bool trafficRead_ = false;
    mutable std::vector<SeenCar> traffic_;
    mutable std::deque<SeenButton> asked_;  // what Button answered, kept where it was answered
};

}  // namespace content
