// Knockback: a shove that carries the hero's body a short way, over the motor's own walking, for
// a fraction of a second. The motor sets the body's speed from the walk each frame, so the shove
// is laid on in every physics step until it has run out; up and down are left to the body.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class RigidBody;
}

namespace game {

class Knockback : public engine::Component {
public:
    // Sends the body `distance` metres along `direction` (flattened) over `seconds`. Ignored while
    // the body is kinematic or off its feet on a wall (clinging, walking up it).
    void Push(const engine::Vec3& direction, float distance, float seconds);
    bool Pushing() const { return left_ > 0.0f; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override { left_ = 0.0f; }

private:
    engine::Ref<engine::RigidBody> body_;
    engine::Vec3 speed_;  // at the start of the shove; it falls off to nothing
    float length_ = 0.0f;
    float left_ = 0.0f;
};

}  // namespace game
