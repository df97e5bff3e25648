// Animator: plays an AnimatorController on its object.
//
// Runs in the frame's animation phase (AnimationSystem), in this order for each animator:
// pending state-behaviour calls from Play, then per layer: time, transitions (behaviour enter /
// exit), animation events; then root motion: every enabled component of the object that
// overrides OnAnimatorMove is called instead of applying it, else with applyRootMotion the
// transform moves by deltaPosition / deltaRotation; then OnAnimatorIK(layer) for each layer with
// an IK pass. Root motion comes from layer 0.
//
// With a skeleton, the states' clips pose it: each layer's current state (cross-fading into the
// next by the fade's progress) overrides the layers below by the layer's weight, within the
// layer's bone mask; then the IK goals set in OnAnimatorIK bend the arm and leg chains. The pose
// is worked out in the animation phase when something needs it then (AlwaysAnimate, or
// transforms bound to bones), else when a renderer first asks for it in the frame, so a body
// nobody draws costs nothing.
//
// Unknown parameter or state names log one error per name and animator and are ignored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/Pose.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

enum class AvatarIKGoal : int32_t { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// AlwaysAnimate works the pose out every update; CullUpdateTransforms only when it is read.
enum class AnimatorCullingMode : int32_t { AlwaysAnimate = 0, CullUpdateTransforms = 1 };

// How a transform bound to a bone shares it. Follow: the transform takes the bone's world pose
// after each update, unless a simulated rigid body moves it (a ragdoll), when the bone takes the
// transform's instead. Override: game code sets the transform's local rotation (in LateUpdate)
// and it replaces the bone's.
enum class BoneBindMode : int32_t { Follow = 0, Override = 1 };



class Animator : public Component {
public:
    static constexpr uint32_t kFamily = kFamilyAnimator;
    // The state machine to play; may be set or replaced at any time (the animator restarts it).
    std::shared_ptr<const AnimatorController> controller;
    // Playback speed of every layer.
    float speed = 1.0f;
    // Move the transform by the root motion when no component handles OnAnimatorMove.
    bool applyRootMotion = false;
    // Advance with unscaled time (menus that keep moving at time scale 0).
    bool unscaledTime = false;
    // The skeleton the states' clips pose; none: no pose (states, events and root motion run).
    // With a skeleton and no controller the skeleton rests, its bound bones still following
    // their transforms: a body whose only moving parts are moved by game code costs nothing in
    // the animation phase.
    std::shared_ptr<const Skeleton> skeleton;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    // Far from the main camera, advance only every second frame (beyond
    // AnimationSystem::kHalfRateDistance) or fourth (beyond kQuarterRateDistance), by the time
    // missed: states, events and transitions come out the same, events up to a few frames late.
    // For crowds; scaled time only.
    bool updateRateByDistance = false;

    ~Animator() override;

    // --- Parameters ---
    void SetFloat(Name name, float value);
    // Moves toward `value` with a critically damped spring of `dampTime` seconds over `deltaTime`.
    void SetFloat(Name name, float value, float dampTime, float deltaTime);
    float GetFloat(Name name) const;
    void SetInt(Name name, int value);
    int GetInt(Name name) const;
    void SetBool(Name name, bool value);
    bool GetBool(Name name) const;
    // A trigger stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(Name name);
    void ResetTrigger(Name name);
    bool GetTrigger(Name name) const;
    bool HasParameter(Name name) const;

    // --- States ---
    // Switches `layer` (-1: the first layer that has the state) to the state at once, from its
    // start. Playing the state already playing (or being faded into) does nothing.
    void Play(Name state, int layer = -1);
    // Cross-fades to the state over `duration` seconds; ignored when already there.
    void CrossFade(Name state, float duration, int layer = -1);
    bool HasState(int layer, Name state) const;
    // During a cross-fade the current state is the one faded out, the next the one faded in.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    // Only the names of those states (empty when there is none): a check of which state plays,
    // every frame for a crowd, without working out lengths and speeds.
    Name CurrentStateName(int layer) const;
    Name NextStateName(int layer) const;
    bool IsInTransition(int layer) const;
    // Clips the layer is playing: 2 during a cross-fade, 1 otherwise, 0 without a state.
    int PlayingClipCount(int layer) const;

    // --- Layers ---
    int layerCount() const;
    int GetLayerIndex(std::string_view name) const;
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // --- Root motion of the last animation update (world frame) ---
    Vec3 deltaPosition() const { return deltaPosition_; }
    Quat deltaRotation() const { return deltaRotation_; }
    // The object's measured speed over the ground (m/s, smoothed); kept only while a state
    // keeps pace with it.
    float groundSpeed() const { return groundSpeed_; }
    // deltaPosition / delta time of the last update.
    Vec3 velocity() const { return velocity_; }
    Vec3 angularVelocity() const { return angularVelocity_; }

    // --- Inverse kinematics goals (set them in OnAnimatorIK) ---
    void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
    Vec3 GetIKPosition(AvatarIKGoal goal) const;
    void SetIKRotation(AvatarIKGoal goal, const Quat& rotation);
    Quat GetIKRotation(AvatarIKGoal goal) const;
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(const Vec3& position);
    Vec3 lookAtPosition() const { return lookAtPosition_; }
    void SetLookAtWeight(float weight);
    float lookAtWeight() const { return lookAtWeight_; }

    // --- Skeleton and pose ---
    // Bone index on the skeleton, or -1.
    int FindBone(std::string_view bone) const;
    // The bones' matrices relative to the animator's object, with IK and bound transforms
    // applied; works the pose out first when this frame's is not done. Empty without a skeleton.
    const std::vector<Mat4>& BoneMatrices();
    // The local pose of the last evaluation.
    const Pose& pose() const { return pose_; }
    // World matrix of bone `bone` (the object's matrix for a bad index).
    Mat4 BoneWorldMatrix(int bone);
    // Binds `t` to the bone; false (and an error line) when the skeleton has no such bone.
    bool BindBone(std::string_view bone, Transform& t, BoneBindMode mode = BoneBindMode::Follow);
    // Works the pose out now from the states' times and weights.
    void EvaluatePose();
    // The pose is worked out for the states as they are (reading it costs no evaluation).
    bool poseCurrent() const { return skeleton && !poseDirty_ && preparedSkeleton_ == skeleton; }

    // --- Behaviours ---
    // The first behaviour instance of type T on any state of this animator.
    template <typename T> T* GetBehaviour() const {
        for (const auto& layer : layers_)
            for (const auto& st : layer.behaviours)
                for (const auto& b : st)
                    if (auto* p = dynamic_cast<T*>(b.get())) return p;
        return nullptr;
    }

    // Back to the controller's defaults: parameters, default states, layer weights.
    void Rebind();
    // Advances the animator by `deltaTime` seconds now (the animation phase calls this).
    void Update(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Goal {
        Vec3 position{};
        Quat rotation{};
        float positionWeight = 0.0f, rotationWeight = 0.0f;
    };
    struct Param {
        float f = 0.0f;  // floats; ints and bools stored exactly as floats too
        int i = 0;
        bool b = false;
        float dampVelocity = 0.0f;
    };
    struct LayerState {
        int current = -1, next = -1;
        float time = 0.0f, nextTime = 0.0f;  // normalized times
        float fade = 0.0f, fadeDuration = 0.0f;
        float weight = 1.0f;
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
    };
    struct PendingCall {
        int layer, state;
        bool enter;
        AnimatorStateInfo info;
    };

    bool EnsureController();
    int ParamIndex(Name name, AnimatorParameterType expected, bool report) const;
    void ReportOnce(const std::string& text) const;
    void UpdateLayer(int layerIndex, float dt);
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, float prev, float now, bool loop) const;
    void StartTransition(int layerIndex, const AnimatorTransition& t, int destination);
    void SwitchState(int layerIndex, int state, float normalizedTime, bool deferCalls);
    void FireEvents(int layerIndex, int state, float prevNormalized, float nowNormalized);
    void CallBehaviours(int layerIndex, int state, bool enter);
    AnimatorStateInfo InfoFor(int layerIndex, int state, float normalized) const;
    float StateSpeed(int layerIndex, int state) const;
    void ApplyRootMotion(float dt);
    void RunIK();
    struct BoundBone {
        int bone;
        Ref<Transform> transform;
        BoneBindMode mode;
    };
    void PrepareSkeleton();
    bool SampleState(int layerIndex, int state, float normalized, const Pose& base, Pose& out);
    // Weights of a blend state's clips for the current parameters.
    void MotionWeights(const AnimatorState& st, std::vector<float>& out) const;
    // Seconds of one cycle of the state: its length, or its clips' lengths by weight.
    float CycleLength(int layerIndex, int state) const;
    void ApplyIKGoals();
    void FinishMatrices();
    void WriteFollowers();
    bool PhysicsDriven(const BoundBone& b) const;

    std::shared_ptr<const AnimatorController> built_;  // the controller the state was built for
    std::vector<Param> params_;
    std::vector<LayerState> layers_;
    std::vector<PendingCall> pending_;
    Vec3 deltaPosition_{};
    Quat deltaRotation_{};
    Vec3 velocity_{}, angularVelocity_{};
    Goal goals_[4];
    Vec3 lookAtPosition_{};
    float lookAtWeight_ = 0.0f;
    mutable std::vector<std::string> reported_;
    int registryIndex_ = -1;
    // The object's ground speed, measured from its moves, for states that keep pace with it.
    bool paced_ = false;  // the controller has such a state
    bool moved_ = false;  // lastPosition_ holds a position
    Vec3 lastPosition_{};
    float groundSpeed_ = 0.0f;

    // Pose state. Channel-to-bone maps per layer, state and clip (index 0 the state's clip, then
    // its motions), built for `preparedFor_` and `preparedSkeleton_`.
    struct ClipBinding {
        std::vector<int> bones;          // per channel
        std::vector<uint32_t> keyHints;  // per channel: where its key was found last
    };
    std::vector<std::vector<std::vector<ClipBinding>>> bindings_;
    std::vector<std::vector<bool>> layerMasks_;
    std::shared_ptr<const AnimatorController> preparedFor_;
    std::shared_ptr<const Skeleton> preparedSkeleton_;
    Pose rest_;  // the prepared skeleton's rest pose
    Pose pose_, layerPose_, nextPose_, motionPose_, sum_;
    std::vector<Mat4> model_;
    std::vector<BoundBone> bound_;
    std::vector<float> motionWeights_;
    mutable std::vector<float> cycleWeights_;
    int ikChains_[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    bool poseDirty_ = true;     // the states moved since the pose was worked out
    bool matricesDirty_ = true;  // bound transforms not yet folded into the matrices
    friend class AnimationSystem;
};

}  // namespace engine
