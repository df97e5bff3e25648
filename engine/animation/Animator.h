// Animator: plays an AnimatorController on its object.
//
// Runs in the frame's animation phase (AnimationSystem), in this order for each animator:
// pending state-behaviour calls from Play, then per layer: time, transitions (behaviour enter /
// exit), animation events; then root motion: every enabled component of the object that
// overrides OnAnimatorMove is called instead of applying it, else with applyRootMotion the
// transform moves by deltaPosition / deltaRotation; then OnAnimatorIK(layer) for each layer with
// an IK pass. Root motion comes from layer 0.
//
// Unknown parameter or state names log one error per name and animator and are ignored.
// IK goals are only stored (there is no skeleton): the renderer and tests read them back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Component.h"

namespace engine {

enum class AvatarIKGoal : int32_t { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

class Animator : public Component {
public:
    // The state machine to play; may be set or replaced at any time (the animator restarts it).
    std::shared_ptr<const AnimatorController> controller;
    // Playback speed of every layer.
    float speed = 1.0f;
    // Move the transform by the root motion when no component handles OnAnimatorMove.
    bool applyRootMotion = false;
    // Advance with unscaled time (menus that keep moving at time scale 0).
    bool unscaledTime = false;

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
    friend class AnimationSystem;
};

}  // namespace engine
