#include "hero/TPCharacter.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(TPCharacter, Component, GS_M(TPCharacter, MeleeAnimation), GS_M(TPCharacter, ResetAnimator))

void TPCharacter::Awake() {
    m_Animator = GetComponent<Animator>();
    m_Rigidbody = GetComponent<RigidBody>();
    m_Capsule = GetComponent<CapsuleCollider>();
    if (CapsuleCollider* c = m_Capsule.Get()) {
        m_CapsuleHeight = c->height;
        m_CapsuleCenter = c->center;
    }
    // The motor turns the body itself; the simulation must never tip it over.
    if (RigidBody* rb = m_Rigidbody.Get()) rb->constraints = kFreezeRotation;
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

void TPCharacter::OnEnable() {
    if (selection) m_Rigidbody->AddForce(-transform().up() * static_cast<float>(Force), ForceMode::Impulse);
}

void TPCharacter::Move(Vec3 move, bool crouch, bool jump) {
    if (move.SqrMagnitude() > 1.0f) move = move.Normalized();
    move = transform().InverseTransformDirection(move);
    CheckGroundStatus();
    move = ProjectOnPlane(move, m_GroundNormal);
    // Rounding leaves a signed crumb sideways on a stick pulled straight back; atan2 would then
    // answer +π or -π at random and the hero would twitch instead of turning round.
    if (std::fabs(move.x) < kEpsilon) move.x = 0.0f;
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;
    ApplyExtraTurnRotation();

    if (m_IsGrounded) {
        if (SceneObject* b = AimButton.Get()) b->SetActive(true);
        HandleGroundedMovement(crouch, jump);
    } else {
        if (SceneObject* b = AimButton.Get()) b->SetActive(false);
        HandleAirborneMovement();
    }
    ScaleCapsuleForCrouching(crouch);
    PreventStandingInLowHeadroom();
    UpdateAnimator(move);
}

void TPCharacter::CheckGroundStatus() {
    const CapsuleCollider& capsule = *m_Capsule;
    RaycastHit hit;
    Vec3 origin = transform().position() + Vec3::Up() * (capsule.radius + kProbeLift);
    if (Physics::SphereCast(origin, capsule.radius * k_Half, Vec3::Down(), hit, m_GroundCheckDistance, Mask)) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
        m_Animator->applyRootMotion = true;
    } else {
        m_IsGrounded = false;
        m_GroundNormal = Vec3::Up();
        m_Animator->applyRootMotion = false;
    }
}

void TPCharacter::ApplyExtraTurnRotation() {
    float turnSpeed = math::Lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    transform().Rotate(Vec3(0.0f, m_TurnAmount * turnSpeed * Time::deltaTime(), 0.0f), Space::Self);
}

void TPCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    if (!jump || crouch) return;
    Animator& anim = *m_Animator;
    if (!anim.GetCurrentAnimatorStateInfo(0).IsName("Grounded")) return;
    RigidBody& rb = *m_Rigidbody;
    Vec3 v = rb.velocity();
    rb.SetVelocity({v.x, m_JumpPower, v.z});
    m_IsGrounded = false;
    anim.applyRootMotion = false;
    m_GroundCheckDistance = kJumpProbe;
}

void TPCharacter::HandleAirborneMovement() {
    RigidBody& rb = *m_Rigidbody;
    Vec3 g = Physics::gravity();
    // The extra force scales the gravity the body feels. A body whose gravity is off has none to
    // scale: the wall walk turns it off and pulls the hero toward its feet instead, with the
    // multiplier at 0, and "minus gravity" would then push the hero up the wall at 1 g.
    if (rb.useGravity) rb.AddForce(g * m_GravityMultiplier - g);
    m_GroundCheckDistance = rb.velocity().y < 0.0f ? m_OrigGroundCheckDistance : kRisingProbe;
}

void TPCharacter::ScaleCapsuleForCrouching(bool crouch) {
    CapsuleCollider& capsule = *m_Capsule;
    if (m_IsGrounded && crouch) {
        if (m_Crouching) return;
        capsule.height = capsule.height * k_Half;
        capsule.center = capsule.center * k_Half;
        m_Crouching = true;
        return;
    }
    if (HeadroomBlocked()) {
        m_Crouching = true;
        return;
    }
    capsule.height = m_CapsuleHeight;
    capsule.center = m_CapsuleCenter;
    m_Crouching = false;
}

void TPCharacter::PreventStandingInLowHeadroom() {
    // The capsule itself changes at the next step's crouch check.
    if (!m_Crouching && HeadroomBlocked()) m_Crouching = true;
}

bool TPCharacter::HeadroomBlocked() const {
    const CapsuleCollider& capsule = *m_Capsule;
    float halfRadius = capsule.radius * k_Half;
    Vec3 origin = m_Rigidbody->position() + Vec3::Up() * halfRadius;
    RaycastHit hit;
    return Physics::SphereCast(origin, halfRadius, Vec3::Up(), hit, m_CapsuleHeight - halfRadius,
                               Physics::kAllLayers, QueryTriggerInteraction::Ignore);
}

void TPCharacter::UpdateAnimator(const Vec3& move) {
    Animator& anim = *m_Animator;
    const float dt = Time::deltaTime();
    anim.SetFloat("Forward", m_ForwardAmount, kDampTime, dt);
    anim.SetFloat("Turn", m_TurnAmount, kDampTime, dt);
    anim.SetBool("Crouch", m_Crouching);
    anim.SetBool("OnGround", m_IsGrounded);
    if (!m_IsGrounded) anim.SetFloat("Jump", m_Rigidbody->velocity().y);

    // The leg ahead in the run cycle leads the jump.
    float runCycle = math::Repeat(anim.GetCurrentAnimatorStateInfo(0).normalizedTime + m_RunCycleLegOffset, 1.0f);
    float jumpLeg = (runCycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
    if (m_IsGrounded) anim.SetFloat("JumpLeg", jumpLeg);

    anim.speed = m_IsGrounded && move.SqrMagnitude() > 0.0f ? m_AnimSpeedMultiplier : 1.0f;
}

void TPCharacter::OnAnimatorMove() {
    const float dt = Time::deltaTime();
    if (!m_IsGrounded || dt <= 0.0f) return;
    RigidBody& rb = *m_Rigidbody;
    Vec3 v = m_Animator->deltaPosition() * m_MoveSpeedMultiplier / dt;
    // The body keeps its own speed along the hero's up: world up on the ground, the wall's normal
    // on a wall, where world up is the way the hero walks.
    const Vec3 up = transform().up();
    v += up * (Dot(rb.velocity(), up) - Dot(v, up));
    rb.SetVelocity(v);
}

void TPCharacter::StrafeMotion(float turn, float forward) {
    Animator& anim = *m_Animator;
    anim.applyRootMotion = true;
    anim.SetFloat("StrafeForward", forward, kDampTime, Time::deltaTime());
    anim.SetFloat("StrafeTurn", turn, kDampTime, Time::deltaTime());
}

void TPCharacter::ResetAnimator() {
    Animator& anim = *m_Animator;
    anim.SetFloat("Forward", 0.0f, kDampTime, Time::deltaTime());
    anim.SetFloat("Turn", 0.0f, kDampTime, Time::deltaTime());
}

void TPCharacter::MeleeAnimation() { m_Animator->SetTrigger("Melee"); }

}  // namespace game
