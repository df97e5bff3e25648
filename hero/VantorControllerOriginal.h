// Wall clinging while the hero swings on its web line: catches a wall of `myMask` ahead,
// clings to it (kinematic body, hero's up on the wall normal), runs along it under the vertical
// stick, and drops off with a short forward push when the wall is lost. Also releases the web
// line on demand with a forward throw. Works beside the motor, which steers the wall run.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game_flow/SceneContract.h"

namespace game {

class VantorControllerOriginal : public engine::Component {
public:
    float radius = 0.0f;           // radius of the forward wall-detection sphere
    float frwDistance = 0.0f;      // current reach of the forward detection (0 while blind)
    float downDistance = 0.0f;     // length of the ray that keeps the hero on the wall
    float wallMoveSpeed = 0.0f;    // wall-run and push speed, units per second
    engine::Ref<engine::Transform> swingCamPos;         // swing camera pivot, levelled on release
    engine::Ref<engine::Transform> wallDetectionPoint;  // origin of the attachment ray
    float swingEndSpeed = 0.0f;    // speed along the hero's forward on release of the web line
    engine::AudioClipRef webDeattach;  // release sound
    bool stickToWall = false;      // clinging to a wall
    bool canSwing = true;          // re-armed 0.5 s after a release
    engine::RaycastHit hit;        // latest detection or attachment hit; its normal orients the hero
    engine::LayerMask myMask = contract::kStickWallMask;  // walls to stick to
    engine::Ref<engine::Transform> detectionObject;     // origin of the forward detection (first child)
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::Animator> anime;
    float tempFarwd = 0.0f;        // the configured forward reach
    float ResetTime = 3.0f;        // delay before a lost wall releases the hero
    bool wallRunning = false;      // the attachment ray hit in the latest step
    bool swinging = false;         // on the web line; raised from outside, lowered by BreakWeb
    bool canStickAgain = true;     // wall detection armed
    engine::Ref<engine::AudioSource> myAudio;
    bool push = false;             // the post-wall forward push is running
    bool pushOnce = true;          // a push may schedule its own end

    // Configuration for whatever starts a swing; nothing here reads it.
    float frwObstacleCheck = 0.0f;
    engine::Ref<engine::SceneObject> mainCam;
    engine::Ref<engine::Transform> normalCamPos;
    engine::Ref<engine::Transform> wallCamPos;
    float walloffset = 0.0f;
    engine::Ref<engine::SceneObject> hook;
    engine::Ref<engine::Transform> hookTargetObject;
    float smoothing = 0.0f;
    float swingUpForce = 0.0f;
    float rotationSpeed = 0.0f;
    float rotationSpeedHorizontal = 0.0f;
    engine::MaterialRef webMat;
    engine::AudioClipRef webAttach;

    static constexpr int kSwingLayer = 6;           // animator layer of the swing pose
    static constexpr float kStickCooldown = 5.0f;   // from one stick to the next
    static constexpr float kBlindTime = 0.5f;       // forward detection off after a release
    static constexpr float kPushTime = 1.0f;
    static constexpr float kAttachedResetTime = 0.1f;  // release delay once the ray has hit
    static constexpr float kDetachedResetTime = 3.0f;
    static constexpr float kUndoSwingDelay = 0.5f;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    // Releases the web line with a forward throw.
    void BreakWeb();
    // Releases the hero from the wall.
    void JumpTriggerd();
    void PlayAudio(const engine::AudioClipRef& clip);

    // Delayed-call targets.
    void CanStickAgain();
    void ResetGroundData();
    void ResetRayCastDistance();
    void ResetPush();
    void UndoSwinging();

    GS_METHODS();

private:
    // Turns the hero by the shortest rotation that takes its up onto `up`.
    void AlignUp(const engine::Vec3& up);

    bool callOnce = true;
    engine::Ref<engine::SceneObject> currentHook;
    engine::Vec3 hookTarget{};
    engine::Vec3 webAttachPoint{};
    engine::Ref<engine::LineRenderer> webLine;
};

}  // namespace game
