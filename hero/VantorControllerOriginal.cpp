/*
 * Moves a swinging hero onto a wall, along it and off again as a small state machine run in the
 * physics step. A forward sphere cast catches the wall, then a ray toward the hero's feet confirms
 * contact in each step. When that ray misses, a delayed release restores gravity and starts a
 * timed forward push. Delayed calls lift the cooldown, the blind time and the push, so the flags
 * and the pending calls have to be kept in step.
 */
#include "hero/VantorControllerOriginal.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(VantorControllerOriginal, Component, GS_M(VantorControllerOriginal, CanStickAgain),
                  GS_M(VantorControllerOriginal, ResetGroundData), GS_M(VantorControllerOriginal, ResetRayCastDistance),
                  GS_M(VantorControllerOriginal, ResetPush), GS_M(VantorControllerOriginal, UndoSwinging),
                  GS_M(VantorControllerOriginal, BreakWeb), GS_M(VantorControllerOriginal, JumpTriggerd))

void VantorControllerOriginal::Awake() {
    rb = GetComponent<RigidBody>();
    anime = GetComponent<Animator>();
    myAudio = GetComponent<AudioSource>();
    if (transform().childCount() > 0) detectionObject = transform().GetChild(0);
    canSwing = true;
    // Saved because a release sets frwDistance to 0, and ResetRayCastDistance needs the configured
    // reach to restore it.
    tempFarwd = frwDistance;
}

void VantorControllerOriginal::Update() {
    if (!stickToWall) rb->isKinematic = false;
}

void VantorControllerOriginal::FixedUpdate() {
    if (stickToWall) {
        if (Physics::Raycast(wallDetectionPoint->position(), -transform().up(), hit, downDistance, myMask)) {
            CancelInvoke("ResetGroundData");
            // From the first ray hit on, a lost wall releases the hero after 0.1 s. Until that hit
            // the delay is still 3 s, which gives a fresh catch time to settle on the wall.
            ResetTime = kAttachedResetTime;
            float axis = Input::GetAxis(contract::kMoveYAxis);
            anime->SetFloat("WallSpeed", std::fabs(axis));
            AlignUp(hit.normal);
            wallRunning = true;
            if (axis != 0.0f)
                transform().Translate(transform().forward() * wallMoveSpeed * axis * Time::deltaTime(), Space::World);
        } else {
            // One release per missing step; the next hit cancels them all.
            Invoke("ResetGroundData", ResetTime);
        }
    } else if (canStickAgain && swinging) {
        // Needs the swing, an expired cooldown and a forward reach. The reach is 0 for half a
        // second after a release, so the hero does not catch the wall it has just left.
        if (Physics::SphereCast(detectionObject->position(), radius, transform().forward(), hit, frwDistance, myMask)) {
            stickToWall = true;
            rb->useGravity = false;
            canStickAgain = false;
            // The cooldown runs from the catch, not from the release: a hero that clings for 4 s
            // can catch again 1 s after it drops off, while one that clings for 6 s finds
            // detection already armed.
            Invoke("CanStickAgain", kStickCooldown);
            anime->SetBool("WallRun", true);
            rb->isKinematic = true;
            AlignUp(hit.normal);
        }
    }
    if (push) transform().Translate(transform().forward() * wallMoveSpeed * Time::deltaTime(), Space::World);
}

void VantorControllerOriginal::AlignUp(const Vec3& up) {
    Transform& t = transform();
    // The turn is worked out in world space, so it multiplies from the left. A hero facing +z with
    // up +y that meets a wall of normal -z gets up -z and forward +y, so pushing the stick forward
    // then runs it up the wall.
    t.SetRotation(Quat::FromToRotation(t.up(), up) * t.rotation());
}

void VantorControllerOriginal::ResetGroundData() {
    // The release is one event: the releases queued by the other missing steps would only
    // stretch the push and the blind time.
    CancelInvoke("ResetGroundData");
    RigidBody& body = *rb;
    body.isKinematic = false;
    body.useGravity = true;
    // Must come before the push moves the hero, because the push follows its forward. A hero that
    // was running straight up the wall ends upright and facing into it.
    AlignUp(Vec3::Up());
    push = true;
    anime->SetBool("WallRun", false);
    frwDistance = 0.0f;
    Invoke("ResetRayCastDistance", kBlindTime);
    wallRunning = false;
    stickToWall = false;
    // Lets only one ResetPush be pending. A second release during the push, such as a jump,
    // neither queues another end nor extends the running one.
    if (pushOnce) {
        pushOnce = false;
        Invoke("ResetPush", kPushTime);
    }
}

void VantorControllerOriginal::JumpTriggerd() { ResetGroundData(); }

void VantorControllerOriginal::ResetRayCastDistance() {
    ResetTime = kDetachedResetTime;
    frwDistance = tempFarwd;
}

void VantorControllerOriginal::ResetPush() {
    push = false;
    pushOnce = true;
}

void VantorControllerOriginal::CanStickAgain() { canStickAgain = true; }

void VantorControllerOriginal::UndoSwinging() { canSwing = true; }

// Throws the hero along its current forward, replacing its velocity, then removes the joint and
// the line. Clearing `swinging` also stops new wall catches, since detection requires it, but a
// hero already clinging stays on the wall.
void VantorControllerOriginal::BreakWeb() {
    rb->SetVelocity(transform().forward() * swingEndSpeed);
    // Removing what is not there does nothing.
    if (HingeJoint* joint = GetComponent<HingeJoint>()) SceneObject::Destroy(joint);
    if (LineRenderer* line = GetComponent<LineRenderer>()) SceneObject::Destroy(line);
    swinging = false;
    Invoke("UndoSwinging", kUndoSwingDelay);
    anime->SetLayerWeight(kSwingLayer, 0.0f);
    swingCamPos->SetLocalRotation(Quat::Identity());
    PlayAudio(webDeattach);
}

void VantorControllerOriginal::PlayAudio(const AudioClipRef& clip) { myAudio->PlayOneShot(clip); }

}  // namespace game
