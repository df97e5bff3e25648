#include "content/HeroWebSwing.h"

#include "content/HeroAnimator.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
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
    if (!swinging_) return;
    VantorControllerOriginal& web = *Ref<VantorControllerOriginal>(GetComponent<VantorControllerOriginal>());
    if (web.stickToWall) {
        // Caught on a wall: the line lets go, without the throw of a release.
        DropLine(web);
        EndSwing(false);
    } else if (!web.swinging) {
        EndSwing(true);  // released elsewhere (a control or an animation event)
    }
}

void HeroWebSwing::Attach() {
    VantorControllerOriginal& web = *Ref<VantorControllerOriginal>(GetComponent<VantorControllerOriginal>());
    if (web.swinging || web.stickToWall || !web.canSwing) return;
    // The line is a rigid swing: from the ground its arc would run underground, so the hero
    // jumps first.
    if (game::TPCharacter* motor = GetComponent<game::TPCharacter>(); motor && motor->m_IsGrounded) return;
    Transform& t = transform();
    anchor_ = t.position() + Vec3::Up() * AnchorHeight + t.forward() * AnchorAhead;

    RigidBody& rb = *web.rb;
    // The hinge swings the body about the anchor, so its rotation must be free meanwhile.
    rb.constraints = kConstraintNone;
    HingeJoint& joint = gameObject().AddComponent<HingeJoint>();
    joint.anchor = t.InverseTransformPoint(anchor_);
    joint.axis = Vec3::Right();  // swings in the hero's forward and up plane
    LineRenderer& line = gameObject().AddComponent<LineRenderer>();
    line.width = LineWidth;
    line.color = Color::White();
    line.material = web.webMat;
    line.positions = {t.TransformPoint(Hand), anchor_};

    web.swinging = true;
    web.canSwing = false;
    web.anime->SetLayerWeight(kHeroSwingLayer, 1.0f);
    web.PlayAudio(web.webAttach);
    swinging_ = true;

    Vec3 v = t.forward() * StartSpeed;
    v.y = rb.velocity().y;
    rb.SetVelocity(v);
}

void HeroWebSwing::Release() {
    VantorControllerOriginal* web = GetComponent<VantorControllerOriginal>();
    if (!web || !web->swinging) return;
    web->BreakWeb();
    EndSwing(true);
}

void HeroWebSwing::OnDisable() {
    // Put away mid-swing (the robot turns into the car): the line goes with it, or the robot
    // would come back hanging from it.
    if (!swinging_) return;
    if (VantorControllerOriginal* web = GetComponent<VantorControllerOriginal>()) DropLine(*web);
    EndSwing(true);
}

void HeroWebSwing::DropLine(VantorControllerOriginal& web) {
    if (HingeJoint* joint = GetComponent<HingeJoint>()) SceneObject::Destroy(joint);
    if (LineRenderer* line = GetComponent<LineRenderer>()) SceneObject::Destroy(line);
    web.swinging = false;
    if (Animator* anim = web.anime.Get()) anim->SetLayerWeight(kHeroSwingLayer, 0.0f);
    // Re-armed as after a release: only BreakWeb schedules it otherwise, and a line that ended
    // another way would leave the web shot off for the rest of the scene.
    web.Invoke("UndoSwinging", VantorControllerOriginal::kUndoSwingDelay);
}

void HeroWebSwing::EndSwing(bool upright) {
    swinging_ = false;
    RigidBody& rb = *Ref<RigidBody>(GetComponent<RigidBody>());
    rb.constraints = kFreezeRotation;
    rb.SetAngularVelocity(Vec3::Zero());
    if (!upright) return;
    Transform& t = transform();
    Vec3 heading = ProjectOnPlane(t.forward(), Vec3::Up());
    if (heading.SqrMagnitude() < kEpsilon) heading = ProjectOnPlane(t.up(), Vec3::Up());
    t.SetRotation(Quat::LookRotation(heading.Normalized()));
}

void HeroWebSwing::LateUpdate() {
    LineRenderer* line = GetComponent<LineRenderer>();
    if (!line || line->positionCount() < 2) return;
    line->SetPosition(0, transform().TransformPoint(Hand));
    line->SetPosition(1, anchor_);
}

}  // namespace content
