#include "hero/HingeJoint.h"

#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

namespace game {

using namespace engine;

void HingeJoint::Start() {
    if (length <= 0.0f) length = Distance(transform().TransformPoint(anchor), connectedAnchor);
}

void HingeJoint::FixedUpdate() {
    RigidBody* rb = GetComponent<RigidBody>();
    if (!rb || rb->isKinematic || length <= 0.0f) return;
    Vec3 offset = transform().TransformPoint(anchor) - connectedAnchor;
    float dist = offset.Magnitude();
    if (dist <= length || dist < kEpsilon) return;
    // Pull back onto the line's reach and drop the outward part of the velocity: a taut line.
    Vec3 out = offset / dist;
    rb->SetPosition(rb->position() - out * (dist - length));
    Vec3 v = rb->velocity();
    float away = Dot(v, out);
    if (away > 0.0f) rb->SetVelocity(v - out * away);
}

}  // namespace game
