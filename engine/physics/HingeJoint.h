// HingeJoint: ties the RigidBody on its object to another body (or to its place in the world)
// so that it can only swing about one axis through an anchor point, as a door or a rope does.
// The joint forms when both bodies are in the world and lets go when either leaves (disabled,
// destroyed) or when the joint is disabled or removed.
#pragma once

#include <memory>

#include "engine/core/Component.h"

class btHingeConstraint;

namespace engine {

class RigidBody;
class PhysicsWorld;

class HingeJoint : public Component {
public:
    // The other body; none ties the body to the world at the anchor.
    Ref<RigidBody> connectedBody;
    // The pivot and the swing axis, in this object's local frame.
    Vec3 anchor{};
    Vec3 axis{1, 0, 0};
    // Swing limits in degrees about the axis, from the pose the joint formed in.
    bool useLimits = false;
    float minAngle = -90.0f;
    float maxAngle = 90.0f;
    // Whether the two bodies still collide with each other.
    bool enableCollision = false;

    HingeJoint();
    ~HingeJoint() override;

    // True while the constraint is in the world.
    bool isFormed() const { return formed_; }
    // Current swing angle in degrees (0 where the joint formed).
    float angle() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int registryIndex_ = -1;
    std::unique_ptr<btHingeConstraint> constraint_;
    RigidBody* formedWith_ = nullptr;       // own body the constraint was made for
    RigidBody* formedConnected_ = nullptr;  // connected body the constraint was made for
    bool formed_ = false;
};

}  // namespace engine
