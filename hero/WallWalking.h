// A simpler wall walk, switched by the scene's WalkingOnWall flag: gravity off, a push along the
// hero's own up, and a walk along OriginPoint's forward while a stick is pushed forward or right.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

namespace game {

class WallWalking : public engine::Component {
public:
    engine::Ref<engine::SceneObject> OriginPoint;  // its forward is the walking direction
    bool WalkingOnWall = false;                    // wall walking is on
    engine::Ref<engine::RigidBody> rb;
    float moveSpeed = 0.0f;

    static constexpr float kPush = 9.81f;  // along the hero's up

    void Awake() override;
    void Update() override;
};

}  // namespace game
