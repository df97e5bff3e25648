// The hero's robot on foot: body, physics, animator, motor and controls, melee hit colliders,
// wall clinging and wall walking, landing blast, footsteps, and its HUD (health bar with the
// hero's health pool, aim button).
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

namespace game {
class TPCharacter;
class TPUserControl;
class VantorControllerOriginal;
class WalkOnWall;
class WallWalking;
class NovaEffect;
class FootStep;
class HealthManager;
}  // namespace game

namespace content {

// Body measures, metres.
inline constexpr float kHeroHeight = 1.8f;
// The image under the health bar showing the health just lost.
inline constexpr const char* kHealthTrailName = "HealthTrail";
inline constexpr float kHeroRadius = 0.3f;

struct HeroRobot {
    engine::SceneObject* robot = nullptr;
    game::TPCharacter* motor = nullptr;
    game::TPUserControl* control = nullptr;
    game::VantorControllerOriginal* wallStick = nullptr;
    game::WalkOnWall* walkOnWall = nullptr;
    game::WallWalking* wallWalking = nullptr;
    game::NovaEffect* nova = nullptr;
    game::FootStep* footStep = nullptr;
    engine::SceneObject* hud = nullptr;
    engine::SceneObject* aimButton = nullptr;
    game::HealthManager* health = nullptr;
};

// Builds the robot standing at `position` facing `yawDegrees`, with its HUD. `wallOrientation`
// is the object whose rotation the hero takes on a walkable wall (none: wall walking stays off).
HeroRobot BuildHeroRobot(engine::Scene& scene, const engine::Vec3& position, float yawDegrees,
                         engine::SceneObject* wallOrientation = nullptr);

}  // namespace content
