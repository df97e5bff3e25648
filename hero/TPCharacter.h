// The hero's third-person motor: turns, walks, runs, crouches, jumps and strafes the hero
// through its rigid body and its animator. Ground movement is root motion; the motor feeds the
// animator, turns the body, and handles the jump, extra gravity in the air and the crouch
// capsule. Driven once per physics step by TPUserControl.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"

namespace game {

class TPCharacter : public engine::Component {
public:
    float m_MovingTurnSpeed = 360.0f;      // degrees per second per unit of turn at full forward speed
    float m_StationaryTurnSpeed = 180.0f;  // the same when standing
    float m_JumpPower = 12.0f;             // vertical velocity given at the jump
    float m_GravityMultiplier = 2.0f;      // gravity scale while airborne (wall walking writes 0 and 2)
    float m_RunCycleLegOffset = 0.2f;      // run-cycle phase offset that picks the leading jump leg
    float m_MoveSpeedMultiplier = 1.0f;    // scale of the root-motion velocity
    float m_AnimSpeedMultiplier = 1.0f;    // animator speed while moving on the ground
    float m_GroundCheckDistance = 0.1f;    // current length of the ground probe
    engine::LayerMask Mask = 0;            // layers that count as ground
    bool CanUseSprint = false;             // enables the walk/sprint speed split
    engine::Ref<engine::RigidBody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    bool m_IsGrounded = false;             // result of the last ground probe
    float m_OrigGroundCheckDistance = 0.0f;  // the configured probe length
    float m_TurnAmount = 0.0f;             // turn input of this step, radians
    float m_ForwardAmount = 0.0f;          // forward input of this step
    engine::Vec3 m_GroundNormal = engine::Vec3::Up();
    float m_CapsuleHeight = 0.0f;          // standing capsule height
    engine::Vec3 m_CapsuleCenter{};        // standing capsule centre
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    bool m_Crouching = false;              // capsule currently halved
    bool selection = false;                // slam the hero down on activation
    int Force = 50000;                     // size of that downward impulse
    engine::Ref<engine::SceneObject> AimButton;  // on-screen aim button, shown only when grounded

    static constexpr float k_Half = 0.5f;
    // How far above the capsule's bottom sphere the ground probe starts.
    static constexpr float kProbeLift = 0.1f;
    // Probe length right after a jump: too short to find the ground the hero leaves.
    static constexpr float kJumpProbe = 0.1f;
    // Probe length while rising, so the hero does not re-ground on the way up.
    static constexpr float kRisingProbe = 0.01f;
    static constexpr float kDampTime = 0.1f;

    void Awake() override;
    void OnEnable() override;
    void OnAnimatorMove() override;

    // One motor step: `move` is a world-space request, normalised when longer than 1.
    void Move(engine::Vec3 move, bool crouch, bool jump);
    // Feeds the strafe parameters while aiming.
    void StrafeMotion(float turn, float forward);
    // Damps "Forward" and "Turn" toward 0.
    void ResetAnimator();
    // Fires the "Melee" trigger.
    void MeleeAnimation();
    bool UseSprint() const { return CanUseSprint; }

    GS_METHODS();

private:
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void ScaleCapsuleForCrouching(bool crouch);
    void PreventStandingInLowHeadroom();
    // The upward cast over the standing height meets something.
    bool HeadroomBlocked() const;
    void UpdateAnimator(const engine::Vec3& move);
};

}  // namespace game
