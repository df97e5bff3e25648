#include "engine/kits/HingeJoint.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace engine {

Vec3 HingeJoint::WorldAnchor() const { return transform().TransformPoint(anchor); }

Vec3 HingeJoint::WorldPivot() const {
    if (const RigidBody* other = connectedBody.Get()) return other->transform().TransformPoint(connectedAnchor);
    return connectedAnchor;
}

void HingeJoint::FixedUpdate() {
    if (!body_) body_ = GetComponent<RigidBody>();
    RigidBody* rb = body_.Get();
    if (!rb || rb->isKinematic) return;
    const float dt = Time::fixedDeltaTime();
    if (dt <= 0.0f) return;

    const Vec3 pivot = WorldPivot();
    const Vec3 from = WorldAnchor();
    if (length <= 0.0f) length = Distance(from, pivot);
    if (length <= kEpsilon) return;

    // The step adds gravity before it moves the body; aim the move so the anchor ends on the
    // circle, then take gravity back out of the velocity we hand over.
    const Vec3 gravityStep = rb->useGravity ? Physics::gravity() * dt : Vec3::Zero();
    const Vec3 pivotVelocity = connectedBody ? connectedBody->GetPointVelocity(pivot) : Vec3::Zero();
    Vec3 relative = rb->GetPointVelocity(from) + gravityStep - pivotVelocity;

    const Vec3 axisWorld = axis.SqrMagnitude() > kEpsilon ? transform().TransformDirection(axis).Normalized() : Vec3{};
    Vec3 offset = from - pivot;
    if (axisWorld.SqrMagnitude() > 0.0f) {
        relative -= axisWorld * Dot(relative, axisWorld);
        offset -= axisWorld * Dot(offset, axisWorld);
    }
    const Vec3 radial = offset.Normalized();
    if (radial.SqrMagnitude() <= 0.0f) return;
    const Vec3 tangential = relative - radial * Dot(relative, radial);
    const Vec3 next = pivot + (offset + tangential * dt).Normalized() * length;
    // Keep the body's spin, correct only its travel; the target point lies in the hinge plane,
    // so drift along the axis is pulled back as well.
    const Vec3 spinPart = rb->GetPointVelocity(from) - rb->velocity();
    const Vec3 wanted = (next - from) / dt + pivotVelocity - gravityStep - spinPart;
    rb->SetVelocity(wanted);
}

}  // namespace engine
