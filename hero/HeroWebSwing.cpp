#include "hero/HeroWebSwing.h"

#include <algorithm>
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
    if (game::TPCharacter* motor = GetComponent<game::TPCharacter>(); motor && motor->m_IsGrounded) return;
    const std::optional<Vec3> anchor = FindAnchor();
    if (!anchor) return;  // open sky all round: nothing to swing from
    anchor_ = *anchor;
    Transform& t = transform();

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

bool HeroWebSwing::ArcClears(const Vec3& anchor) const {
    // The hinge swings the body about the hero's right axis through the anchor: a circle in the
    // hero's forward and up plane, whatever the anchor's offset to the side. From the hero it
    // runs down to its lowest point under the anchor and up again; shot low in a jump, that arc
    // would run through the street and pin the hero to it.
    const Transform& t = transform();
    const Vec3 from = t.position();
    const Vec3 flat = ProjectOnPlane(t.forward(), Vec3::Up()).Normalized();
    const float reach = Dot(anchor - from, flat);
    const float rise = anchor.y - from.y;
    const float length = std::sqrt(reach * reach + rise * rise);
    if (reach < 0.0f) return false;  // behind: the swing would throw the hero backwards
    const game::TPCharacter* motor = GetComponent<game::TPCharacter>();
    const LayerMask ground = motor && motor->Mask ? motor->Mask : Physics::kDefaultRaycastLayers;
    constexpr int kSamples = 8;
    for (int i = 1; i <= kSamples; ++i) {
        const float along = reach * i / kSamples;
        const Vec3 above = from + flat * along + Vec3::Up() * GroundClearance;
        RaycastHit hit;
        if (!Physics::Raycast(above, Vec3::Down(), hit, kGroundSearch, ground, QueryTriggerInteraction::Ignore))
            continue;
        const float toFoot = reach - along;
        const float arc = from.y + rise - std::sqrt(std::max(0.0f, length * length - toFoot * toFoot));
        if (arc - hit.point.y < GroundClearance) return false;
    }
    return true;
}

std::optional<Vec3> HeroWebSwing::FindAnchor() const {
    // Up and ahead first, then to either side: steep lines, for a swing whose arc clears the
    // street; of those that catch, the one that carries the hero farthest ahead, little aside.
    const Transform& t = transform();
    const Vec3 from = t.TransformPoint(Hand);
    const Vec3 ahead = ProjectOnPlane(t.forward(), Vec3::Up()).Normalized();
    constexpr float kYaws[] = {0, -20, 20, -40, 40, -60, 60};
    constexpr float kElevations[] = {82, 74, 66, 58, 50, 42};
    std::optional<Vec3> best;
    float bestScore = -Physics::kInfinity;
    for (float yaw : kYaws)
        for (float elevation : kElevations) {
            const Vec3 side = Quat::Euler(0, yaw, 0) * ahead;
            const float e = elevation * kDeg2Rad;
            const Vec3 dir = side * std::cos(e) + Vec3::Up() * std::sin(e);
            RaycastHit hit;
            if (!Physics::Raycast(from, dir, hit, MaxLength, AnchorMask, QueryTriggerInteraction::Ignore)) continue;
            if (hit.point.y < t.position().y + kMinRise || !ArcClears(hit.point)) continue;
            const Vec3 flat = ProjectOnPlane(hit.point - from, Vec3::Up());
            const float forward = Dot(flat, ahead);
            const float score = forward - kAsidePenalty * (flat - ahead * forward).Magnitude();
            if (score > bestScore) {
                bestScore = score;
                best = hit.point;
            }
        }
    return best;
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
