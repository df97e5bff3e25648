/*
 * Enters the joint in the scene's PhysicsWorld and takes it out again; the world itself builds and
 * breaks the Bullet constraint.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

HingeJoint::HingeJoint() = default;

HingeJoint::~HingeJoint() {
    if (world_) world_->RemoveJoint(this);
}

void HingeJoint::OnEnable() { gameObject().scene().GetSystem<PhysicsWorld>().AddJoint(this); }

void HingeJoint::OnDisable() {
    if (world_) world_->RemoveJoint(this);
}

float HingeJoint::angle() const {
    // Bullet measures in radians; an unformed joint reads 0.
    return formed_ && constraint_ ? static_cast<float>(constraint_->getHingeAngle()) * kRad2Deg : 0.0f;
}

}  // namespace engine
