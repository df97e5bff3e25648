/*
 * Collects what game code asks of a body and hands it to the physics step. Velocity setters write
 * straight to the Bullet body when there is one and keep a copy for the time it is out of the
 * world. Forces and torques only add up in world-frame accumulators, and moves and sleep wait as
 * flags, until PhysicsWorld takes them. Pose reads prefer a pending move, then the Bullet pose
 * while it still matches the transform, then the transform.
 */
#include "engine/physics/RigidBody.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace engine {

using namespace physics_detail;

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // world_ starts out null, so a body that was never registered skips the removal.
    if (world_) world_->RemoveBody(this);
}

void RigidBody::OnEnable() { gameObject().scene().GetSystem<PhysicsWorld>().AddBody(this); }
void RigidBody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}
void RigidBody::OnDestroy() {
    if (world_) world_->RemoveBody(this);
}

Vec3 RigidBody::velocity() const { return body_ && inWorld_ ? FromBt(body_->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    // Out of the world (disabled) too: the Bullet body keeps its velocity while it is out, and
    // would bring back the old one.
    if (body_ && !isKinematic) {
        body_->setLinearVelocity(ToBt(v));
        // A zero velocity does not activate the body, so stopping a sleeping body leaves it
        // asleep.
        if (inWorld_ && !(v == Vec3::Zero())) body_->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    return body_ && inWorld_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    if (body_ && !isKinematic) {
        // The angular factor scales each axis, so an axis with factor 0 gets no spin;
        // angularVelocity_ keeps the unscaled value.
        body_->setAngularVelocity(ToBt(w) * body_->getAngularFactor());
        if (inWorld_ && !(w == Vec3::Zero())) body_->activate(true);
    }
}

Vec3 RigidBody::GetPointVelocity(const Vec3& worldPoint) const {
    return velocity() + Cross(angularVelocity(), worldPoint - position());
}

Vec3 RigidBody::position() const {
    // A pending target wins, so a read after MovePosition gives the destination even before the
    // step.
    if (hasMovePosition_) return movePosition_;
    // Equal versions mean the transform has not changed since the last sync. Once game code moves
    // it, the Bullet pose is stale and the transform answers.
    return body_ && inWorld_ && transform().worldVersion() == syncedVersion_ ? FromBt(body_->getWorldTransform().getOrigin())
                                                                            : transform().position();
}

Quat RigidBody::rotation() const {
    if (hasMoveRotation_) return moveRotation_;
    return body_ && inWorld_ && transform().worldVersion() == syncedVersion_
               ? FromBt(body_->getWorldTransform().getRotation())
               : transform().rotation();
}

void RigidBody::SetPosition(const Vec3& p) {
    // Drops a pending MovePosition, whose target position() would otherwise go on returning.
    hasMovePosition_ = false;
    transform().SetPosition(p);
}

void RigidBody::SetRotation(const Quat& q) {
    hasMoveRotation_ = false;
    transform().SetRotation(q);
}

void RigidBody::MovePosition(const Vec3& p) {
    movePosition_ = p;
    hasMovePosition_ = true;
}

void RigidBody::MoveRotation(const Quat& q) {
    moveRotation_ = q;
    hasMoveRotation_ = true;
}

void RigidBody::AccumulateForce(const Vec3& f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        // The mass is folded in at the call: 3 m/s² on 2 kg adds 6 to force_, and a later mass
        // change does not alter it.
        case ForceMode::Acceleration: force_ += f * EffectiveMass(); break;
        case ForceMode::Impulse: impulse_ += f; break;
        case ForceMode::VelocityChange: velocityChange_ += f; break;
    }
    hasPendingForces_ = true;
}

void RigidBody::AccumulateTorque(const Vec3& t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange:
            // Mass-free torques need the inertia; apply them through the inverse inertia at the step.
            if (body_) {
                // These are inverse inertias, so dividing by them turns an angular acceleration
                // into a torque: 3 over 0.5 gives 6. The work is done in body axes, where the
                // inertia is diagonal, and an axis with inverse 0 yields 0 instead of a division
                // by zero.
                btVector3 inertia = body_->getInvInertiaDiagLocal();
                btVector3 local = body_->getWorldTransform().getBasis().transpose() * ToBt(t);
                btVector3 scaled(inertia.x() > 0 ? local.x() / inertia.x() : 0, inertia.y() > 0 ? local.y() / inertia.y() : 0,
                                 inertia.z() > 0 ? local.z() / inertia.z() : 0);
                Vec3 world = FromBt(body_->getWorldTransform().getBasis() * scaled);
                if (mode == ForceMode::Acceleration)
                    torque_ += world;
                else
                    angularImpulse_ += world;
            } else {
                angularVelocityChange_ += mode == ForceMode::VelocityChange ? t : Vec3::Zero();
            }
            break;
    }
    hasPendingForces_ = true;
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) { AccumulateForce(force, mode); }
void RigidBody::AddRelativeForce(const Vec3& force, ForceMode mode) { AccumulateForce(rotation() * force, mode); }
void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) { AccumulateTorque(torque, mode); }
void RigidBody::AddRelativeTorque(const Vec3& torque, ForceMode mode) { AccumulateTorque(rotation() * torque, mode); }

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    AccumulateForce(force, mode);
    Vec3 arm = worldPoint - position();
    // Mass-free modes are multiplied by the mass and passed on as Force or Impulse, because
    // AccumulateTorque would scale them by the inertia instead. An acceleration of 2 on 3 kg at a
    // perpendicular arm of 1 m makes a torque of 6.
    if (mode == ForceMode::Force || mode == ForceMode::Impulse)
        AccumulateTorque(Cross(arm, force), mode);
    else
        AccumulateTorque(Cross(arm, force * EffectiveMass()), mode == ForceMode::Acceleration ? ForceMode::Force
                                                                                              : ForceMode::Impulse);
}

bool RigidBody::IsSleeping() const { return body_ && inWorld_ && !isKinematic && !body_->isActive(); }

// Only notes the request; a WakeUp() before it is taken up cancels it.
void RigidBody::Sleep() { sleepRequested_ = true; }

void RigidBody::WakeUp() {
    sleepRequested_ = false;
    if (body_ && inWorld_) body_->activate(true);
}

}  // namespace engine
