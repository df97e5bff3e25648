#include "content/HeroWebSwing.h"

#include "content/HeroAnimator.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "hero/HingeJoint.h"
#include "hero/TPCharacter.h"
#include "hero/VantorControllerOriginal.h"

namespace content {

using namespace engine;
using game::VantorControllerOriginal;

void HeroWebSwing::Update() {
    if (Input::GetKeyDown(AttachKey))
        Attach();
    else if (Input::GetKeyUp(AttachKey))
        Release();
}

void HeroWebSwing::Attach() {
    VantorControllerOriginal& web = *Ref<VantorControllerOriginal>(GetComponent<VantorControllerOriginal>());
    if (web.swinging || web.stickToWall || !web.canSwing) return;
    Transform& t = transform();
    anchor_ = t.position() + Vec3::Up() * AnchorHeight + t.forward() * AnchorAhead;

    game::HingeJoint& joint = gameObject().AddComponent<game::HingeJoint>();
    joint.connectedAnchor = anchor_;
    joint.anchor = Hand;
    LineRenderer& line = gameObject().AddComponent<LineRenderer>();
    line.width = LineWidth;
    line.color = Color::White();
    line.material = web.webMat;
    line.positions = {t.TransformPoint(Hand), anchor_};

    web.swinging = true;
    web.canSwing = false;
    web.anime->SetLayerWeight(kHeroSwingLayer, 1.0f);
    web.PlayAudio(web.webAttach);

    RigidBody& rb = *web.rb;
    Vec3 v = t.forward() * StartSpeed;
    v.y = rb.velocity().y;
    if (game::TPCharacter* motor = GetComponent<game::TPCharacter>(); motor && motor->m_IsGrounded) {
        // Off the ground as a jump leaves it, or root motion would take the swing's speed away.
        v.y = StartLift;
        motor->m_IsGrounded = false;
        motor->m_GroundCheckDistance = game::TPCharacter::kJumpProbe;
        web.anime->applyRootMotion = false;
    }
    rb.SetVelocity(v);
}

void HeroWebSwing::Release() {
    VantorControllerOriginal* web = GetComponent<VantorControllerOriginal>();
    if (web && web->swinging) web->BreakWeb();
}

void HeroWebSwing::LateUpdate() {
    LineRenderer* line = GetComponent<LineRenderer>();
    if (!line || line->positionCount() < 2) return;
    line->SetPosition(0, transform().TransformPoint(Hand));
    line->SetPosition(1, anchor_);
}

}  // namespace content
