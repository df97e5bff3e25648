#include "hero/HeroWebSwing.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "game_flow/SceneContract.h"
#include "hero/TPCharacter.h"
#include "hero/VantorControllerOriginal.h"

namespace game {

using namespace engine;

void HeroWebSwing::Update() {
    if (Input::GetButtonDown(contract::kSwingButton))
        Attach();
    else if (Input::GetButtonUp(contract::kSwingButton))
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
    if (TPCharacter* motor = GetComponent<TPCharacter>(); motor && motor->m_IsGrounded) return;
    Transform& t = transform();
    const Vec3 ahead = ProjectOnPlane(t.forward(), Vec3::Up()).Normalized();
    anchor_ = t.position() + Vec3::Up() * AnchorHeight + ahead * SafeAhead();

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
    web.anime->SetLayerWeight(VantorControllerOriginal::kSwingLayer, 1.0f);
    web.PlayAudio(web.webAttach);
    swinging_ = true;

    Vec3 v = t.forward() * StartSpeed;
    v.y = rb.velocity().y;
    rb.SetVelocity(v);
}

float HeroWebSwing::SafeAhead() const {
    // The line is rigid: from the hero it swings down and up through the point under the anchor,
    // sqrt(height² + ahead²) − height below the start (2.4 m at the defaults). Shot low in a jump
    // that arc would run through the street and pin the hero to it, so the anchor comes closer
    // overhead until the arc keeps GroundClearance over whatever lies beneath it.
    const Transform& t = transform();
    const Vec3 from = t.position();
    const Vec3 ahead = ProjectOnPlane(t.forward(), Vec3::Up()).Normalized();
    const TPCharacter* motor = GetComponent<TPCharacter>();
    const LayerMask ground = motor && motor->Mask ? motor->Mask : Physics::kDefaultRaycastLayers;
    constexpr int kSamples = 8;
    // The ground under the way to the anchor's foot, looked for from just above the hero.
    float floor[kSamples + 1];
    for (int i = 0; i <= kSamples; ++i) {
        const Vec3 above = from + ahead * (AnchorAhead * i / kSamples) + Vec3::Up() * GroundClearance;
        RaycastHit hit;
        floor[i] = Physics::Raycast(above, Vec3::Down(), hit, kGroundSearch, ground, QueryTriggerInteraction::Ignore)
                       ? hit.point.y
                       : -Physics::kInfinity;
    }
    // Shorter reaches in tenths until one clears; straight overhead the hero starts at the bottom.
    constexpr int kTries = 10;
    for (int k = 0; k < kTries; ++k) {
        const float reach = AnchorAhead * (1.0f - static_cast<float>(k) / kTries);
        const float length = std::sqrt(AnchorHeight * AnchorHeight + reach * reach);
        bool clear = true;
        for (int i = 1; i <= kSamples && clear; ++i) {
            const float along = AnchorAhead * i / kSamples;
            if (along > reach) break;
            const float toFoot = reach - along;
            const float arc = from.y + AnchorHeight - std::sqrt(length * length - toFoot * toFoot);
            clear = arc - floor[i] >= GroundClearance;
        }
        if (clear) return reach;
    }
    return 0.0f;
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
    if (Animator* anim = web.anime.Get()) anim->SetLayerWeight(VantorControllerOriginal::kSwingLayer, 0.0f);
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

}  // namespace game
