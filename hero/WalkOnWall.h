// Walking up walls of the wall-walking layer: snaps the hero onto a wall it faces, replaces
// world gravity by a pull toward its own feet and drives the on-foot animator from the sticks;
// ends when the hero's contact with a wall of that layer ends.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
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

    static constexpr int kWalkableLayer = 11;
    static constexpr float kPull = 9.81f;                 // toward the hero's feet
    static constexpr float kRestoredGravityMultiplier = 2.0f;

    void Awake() override;
    void Update() override;
    void OnCollisionExit(const engine::Collision& collision) override;
};

}  // namespace game
