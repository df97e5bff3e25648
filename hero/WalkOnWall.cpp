#include "hero/WalkOnWall.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

namespace game {

using namespace engine;

void WalkOnWall::Awake() {
    rb = GetComponent<RigidBody>();
    Tp = GetComponent<TPCharacter>();
    Anim = GetComponent<Animator>();
}

void WalkOnWall::Update() {
    float Y = Input::GetAxis("Joystick Move Y");
    float X = Input::GetAxis("Joystick Move X");

    const Transform& origin = OriginPoint->transform();
    RaycastHit hit;
    if (Physics::Raycast(origin.position(), origin.forward(), hit, MaxDistance) &&
        hit.transform->gameObject().layer() == kWalkableLayer && once) {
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
    motor.m_IsGrounded = true;
    Animator& anim = *Anim;
    anim.applyRootMotion = true;
    // No walking backwards on a wall.
    anim.SetFloat("Forward", math::Clamp(Y, 0.0f, 1.0f));
    anim.SetFloat("Turn", math::Clamp(X, -1.0f, 1.0f));
}

void WalkOnWall::OnCollisionExit(const Collision& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != kWalkableLayer) return;
    CanWalkOnWall = false;
    rb->useGravity = true;
    TPCharacter& motor = *Tp;
    motor.m_GravityMultiplier = kRestoredGravityMultiplier;
    motor.m_IsGrounded = true;
    once = true;
    transform().SetRotation(Quat::Identity());
}

}  // namespace game
