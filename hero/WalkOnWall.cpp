#include "hero/WalkOnWall.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

namespace {

Vec3 Flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }

// The heading the hero keeps when it stands upright again: where it faced along the wall, into
// the wall when it faced up it (on over the top), away from it when it faced down.
Vec3 UprightHeading(const Transform& t) {
    Vec3 heading = Flat(t.forward());
    if (heading.SqrMagnitude() < WalkOnWall::kFacingUpOrDown * WalkOnWall::kFacingUpOrDown)
        heading = Flat(t.up()) * (t.forward().y > 0.0f ? -1.0f : 1.0f);
    if (heading.SqrMagnitude() < kEpsilon) heading = Flat(t.forward());
    return heading.SqrMagnitude() < kEpsilon ? Vec3::Forward() : heading.Normalized();
}

}  // namespace

void WalkOnWall::Awake() {
    rb = GetComponent<RigidBody>();
    Tp = GetComponent<TPCharacter>();
    Anim = GetComponent<Animator>();
}

void WalkOnWall::Update() {
    float Y = Input::GetAxis(contract::kMoveYAxis);
    float X = Input::GetAxis(contract::kMoveXAxis);

    const Transform& origin = OriginPoint->transform();
    RaycastHit hit;
    if (Physics::Raycast(origin.position(), origin.forward(), hit, MaxDistance) &&
        hit.transform->gameObject().layer() == contract::kWalkableWallLayer && once) {
        once = false;
        transform().SetRotation(ro->transform().rotation());
        transform().SetPosition(hit.point);
        CanWalkOnWall = true;
    }
    if (!CanWalkOnWall) return;

    RigidBody& body = *rb;
    TPCharacter& motor = *Tp;
    body.useGravity = false;
    motor.m_GravityMultiplier = 0.0f;
    body.isKinematic = false;
    body.AddRelativeForce(Vec3(0.0f, -kPull, 0.0f));
    StandOnWall();
    Animator& anim = *Anim;
    // No walking backwards on a wall.
    anim.SetFloat("Forward", math::Clamp(Y, 0.0f, 1.0f));
    anim.SetFloat("Turn", math::Clamp(X, -1.0f, 1.0f));
    StepOffAtEdge();
}

void WalkOnWall::FixedUpdate() {
    // The motor's ground probe, just run in this step, looks straight down, past the wall; on the
    // wall the hero stands on the wall all the same. (This component sits after the controls.)
    if (CanWalkOnWall) StandOnWall();
}

void WalkOnWall::StandOnWall() {
    Tp->m_IsGrounded = true;
    Animator& anim = *Anim;
    anim.applyRootMotion = true;
    // The grounded walk plays, so its root motion carries the hero along the wall.
    anim.SetBool("OnGround", true);
}

bool WalkOnWall::StepOffAtEdge() {
    const Transform& t = transform();
    const Vec3 feet = t.position(), up = t.up(), forward = t.forward();
    const CapsuleCollider* capsule = Tp->m_Capsule.Get();
    const float radius = capsule ? capsule->radius : 0.0f;
    const LayerMask ground = Tp->Mask ? Tp->Mask : Physics::kDefaultRaycastLayers;
    const Vec3 out = Flat(up).SqrMagnitude() > kEpsilon ? Flat(up).Normalized() : Vec3::Zero();
    RaycastHit hit;
    Vec3 standAt, heading;
    if (forward.y < -kFacingUpOrDown) {
        // At the foot: the street just under the hero's body, which lies along the ground.
        if (!Physics::Raycast(feet + up * radius, forward, hit, radius + kStepReach, ground,
                              QueryTriggerInteraction::Ignore) ||
            hit.normal.y < kFloorNormal)
            return false;
        standAt = hit.point + out * (radius + kWallGap);
        heading = out;
    } else if (forward.y > kFacingUpOrDown) {
        // At the top: the face ends a step ahead of the feet, and a roof lies behind its edge.
        if (Physics::Raycast(feet + forward * kStepAhead + up * radius, -up, hit, radius + kStepReach,
                             contract::kWalkableWallMask, QueryTriggerInteraction::Ignore))
            return false;
        const Vec3 above = feet - out * (radius + kWallGap) + Vec3::Up() * (kStepAhead + kStepReach);
        if (!Physics::Raycast(above, Vec3::Down(), hit, kStepAhead + 2.0f * kStepReach, ground,
                              QueryTriggerInteraction::Ignore) ||
            hit.normal.y < kFloorNormal)
            return false;
        standAt = hit.point;
        heading = -out;
    } else {
        return false;
    }
    if (heading.SqrMagnitude() < kEpsilon) return false;
    transform().SetPositionAndRotation(standAt, Quat::LookRotation(heading));
    rb->SetVelocity(Vec3::Zero());
    LeaveWall();
    return true;
}

void WalkOnWall::OnCollisionExit(const Collision& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != contract::kWalkableWallLayer) return;
    // A resting contact can drop out for a step (the two shapes' bounds only just touch) and come
    // back in the next; the hero leaves only when no walkable wall is under its feet any more.
    if (CanWalkOnWall && WallUnderFeet()) return;
    LeaveWall();
}

bool WalkOnWall::WallUnderFeet() const {
    const Transform& t = transform();
    const CapsuleCollider* capsule = Tp->m_Capsule.Get();
    const float radius = capsule ? capsule->radius : 0.0f;
    RaycastHit hit;
    return Physics::Raycast(t.position() + t.up() * radius, -t.up(), hit, radius + kFeetReach,
                            contract::kWalkableWallMask, QueryTriggerInteraction::Ignore);
}

void WalkOnWall::LeaveWall() {
    CanWalkOnWall = false;
    rb->useGravity = true;
    TPCharacter& motor = *Tp;
    motor.m_GravityMultiplier = kRestoredGravityMultiplier;
    motor.m_IsGrounded = true;
    once = true;
    // Upright, keeping its heading (turning it to the world's forward would send the hero off
    // the way it never meant to go).
    transform().SetRotation(Quat::LookRotation(UprightHeading(transform())));
}

}  // namespace game
