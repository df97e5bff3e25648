/*
 * Turns the sampled controls into motor calls for the hero on foot. Frame updates latch the jump
 * and melee presses, and the physics step consumes them, builds a move request from the hero's own
 * axes and passes it to the character on the same object. While aiming, the raw axes drive
 * strafing instead. The step also counts down the re-arming of the strike colliders, and disabling
 * the component resets that state.
 */
#include "hero/TPUserControl.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game_flow/SceneContract.h"
#include "hero/aimNshoot.h"

namespace game {

using namespace engine;

bool TPUserControl::Aiming() { return AimingQuery ? AimingQuery() : aimNshoot::Aiming(); }

void TPUserControl::Awake() { m_Character = GetComponent<TPCharacter>(); }

void TPUserControl::Start() {
    // Checked at start, when every camera of the scene is enabled. Movement never uses it.
    if (!Camera::main())
        Log::Warning(
            "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
            "camera-relative controls.");
}

void TPUserControl::OnDisable() {
    armedMeleeStates_ = 0;
    rearmSteps_ = 0;
    for (const Ref<Collider>& c : Col)
        if (Collider* collider = c.Get()) collider->SetEnabled(false);
}

void TPUserControl::Update() {
    if (!m_Jump) m_Jump = Input::GetButtonDown(contract::kJumpButton);
    if (!melee_) melee_ = Input::GetButtonDown(contract::kPunchButton);
}

void TPUserControl::FixedUpdate() {
    // Off for one whole step, then back for the next: the step between reports a fresh touch.
    if (rearmSteps_ > 0 && --rearmSteps_ == 0 && armedMeleeStates_ > 0)
        for (const Ref<Collider>& c : Col)
            if (Collider* collider = c.Get()) collider->SetEnabled(true);
    // Taken and cleared before the early return, so a punch pressed while SelectionSecen is set is
    // dropped rather than played later.
    const bool melee = melee_;
    melee_ = false;
    if (SelectionSecen) return;
    h = Input::GetAxis(contract::kMoveXAxis);
    v = Input::GetAxis(contract::kMoveYAxis);
    bool crouch = Input::GetKey(KeyCode::C);
    m_Move = transform().forward() * v + transform().right() * h;

    TPCharacter& character = *m_Character;
    if (melee) character.m_Animator->SetTrigger("Melee");
    // A full forward axis gives a request of length 1, which becomes 2 with sprint held and 0.5
    // without. When CanUseSprint is off the request stays at 1.
    if (character.CanUseSprint) m_Move *= Input::GetButton(contract::kSprintButton) ? kSprintScale : kWalkScale;

    // Strafing receives no jump, yet the latch is cleared below on both branches, so a jump
    // pressed while aiming does not fire once aiming ends.
    if (Aiming()) {
        character.ResetAnimator();
        character.StrafeMotion(h, v);
    } else {
        character.Move(m_Move, crouch, m_Jump);
    }
    m_Jump = false;
}

}  // namespace game
