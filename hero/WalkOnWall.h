// Walking up walls of the wall-walking layer: snaps the hero onto a wall it faces, replaces
// world gravity by a pull toward its own feet and drives the on-foot animator from the sticks;
// ends when the hero's contact with a wall of that layer ends, or when the hero walks off the
// wall's top onto the roof or down onto the street.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "game_flow/SceneContract.h"
#include "hero/TPCharacter.h"

namespace game {

class WalkOnWall : public engine::Component {
public:
    engine::Ref<engine::SceneObject> OriginPoint;  // origin and direction (forward) of the wall probe
    float MaxDistance = 0.0f;                      // reach of the wall probe
    bool CanWalkOnWall = false;                    // the hero is on a wall
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<TPCharacter> Tp;
    engine::Ref<engine::Animator> Anim;
    bool once = false;                             // a wall may be caught
    engine::Ref<engine::SceneObject> ro;           // its rotation is the hero's orientation on a wall

    static constexpr float kPull = 9.81f;                 // toward the hero's feet
    static constexpr float kRestoredGravityMultiplier = 2.0f;
    // Stepping off: how far ahead of the feet the wall's end is looked for, how far past the
    // hero's body the street may be, and the gap left between the standing hero and the wall.
    static constexpr float kStepAhead = 0.35f;
    static constexpr float kStepReach = 0.3f;
    static constexpr float kWallGap = 0.1f;
    // How far past the feet a wall still counts as under them.
    static constexpr float kFeetReach = 0.1f;
    // Facing up or down the wall, rather than along it (the y of the hero's forward).
    static constexpr float kFacingUpOrDown = 0.5f;
    // A surface this level (the y of its normal) is a floor to stand on.
    static constexpr float kFloorNormal = 0.7f;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    // The hero stands on the wall: grounded for the motor, its animator and root motion.
    void StandOnWall();
    // Where the wall ends ahead of the feet, steps onto the roof above its top or the street at
    // its foot; answers whether it did.
    bool StepOffAtEdge();
    // Back to world gravity, upright.
    void LeaveWall();
    bool WallUnderFeet() const;
};

}  // namespace game
