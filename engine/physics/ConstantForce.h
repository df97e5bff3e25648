// ConstantForce: pushes the RigidBody on its object with the same force at every physics step
// while enabled (a continuous force rather than a one-off AddForce).
#pragma once

#include "engine/core/Component.h"

namespace engine {

class ConstantForce : public Component {
public:
    // Newtons in world axes.
    Vec3 force{};
    // Newtons in the body's own axes.
    Vec3 relativeForce{};
    // Newton-metres in world and own axes.
    Vec3 torque{};
    Vec3 relativeTorque{};

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    int registryIndex_ = -1;
};

}  // namespace engine
