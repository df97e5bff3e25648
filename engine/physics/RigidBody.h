// RigidBody: puts its object under the physics simulation. The solid colliders of the object and
// of its children (down to the next RigidBody) form the body's shape.
//
// Simulated bodies write their pose back to the transform after each physics step. Moving the
// transform from game code teleports the body (its velocity is kept). Kinematic bodies are never
// moved by the simulation: they follow their transform (or MovePosition/MoveRotation) and push
// simulated bodies out of their way.
//
// The public fields may change at any time; the world applies them before the next step.
// Forces added between two steps are applied at the next step and then cleared.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

class RigidBody : public Component {
public:
    static constexpr uint32_t kFamily = kFamilyRigidBody;
    // Kilograms; values below 1e-4 are raised to it.
    float mass = 1.0f;
    // Linear and angular damping per second (0: none).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // RigidbodyConstraints bits.
    uint32_t constraints = kConstraintNone;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    // Angular speed limit in radians per second.
    float maxAngularVelocity = 7.0f;

    RigidBody();
    ~RigidBody() override;

    // World velocity in m/s and angular velocity in radians/s (world axes).
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    // Velocity of the body at a world point (linear plus the angular part).
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    // Pose of the body (the same as the transform's, as of the last step or teleport).
    Vec3 position() const;
    Quat rotation() const;
    // Places the body at once (the transform follows).
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    // Kinematic bodies travel there during the next step, pushing what is in the way; simulated
    // bodies are placed there at the next step.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // The force in the body's own frame (rotated by its rotation at the time of the call).
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: adds the torque that the offset from the centre makes.
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    // Sleeping bodies cost nothing until something touches, pushes or teleports them.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    void AccumulateForce(const Vec3& f, ForceMode mode);
    void AccumulateTorque(const Vec3& t, ForceMode mode);
    float EffectiveMass() const { return mass < 1e-4f ? 1e-4f : mass; }

    // World-side state, owned by PhysicsWorld.
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btCollisionShape> emptyShape_;
    std::vector<Collider*> solids_;     // colliders in the compound, in child order
    std::vector<Collider*> triggers_;   // trigger colliders that follow this body
    int registryIndex_ = -1;
    bool inWorld_ = false;
    bool shapeDirty_ = true;
    // Here rather than with the move's target: the world's check for a body it may leave out of
    // the step reads these beside the fields above, and nothing else of a crowd's idle bodies.
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    uint32_t syncedVersion_ = 0xffffffffu;  // transform worldVersion after our last write
    // Applied mirror of the public fields.
    float appliedMass_ = -1.0f;
    float appliedDrag_ = -1.0f, appliedAngularDrag_ = -1.0f;
    int appliedKinematic_ = -1, appliedGravity_ = -1;
    uint32_t appliedConstraints_ = 0xffffffffu;
    int appliedCcd_ = -1;
    int appliedLayer_ = -1;
    Vec3 appliedGravityVector_{};
    // State kept while the body is out of the world (not yet created, or disabled).
    Vec3 velocity_{}, angularVelocity_{};
    // Forces and impulses waiting for the next step (world frame).
    Vec3 force_{}, torque_{}, impulse_{}, angularImpulse_{};
    Vec3 velocityChange_{}, angularVelocityChange_{};
    bool hasPendingForces_ = false;
    Vec3 movePosition_{};
    Quat moveRotation_{};
    bool sleepRequested_ = false;
    Vec3 preStepVelocity_{};
};

}  // namespace engine
