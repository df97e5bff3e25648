// AnimatorController: an animation state machine as data, shared by every Animator that plays it.
//
// A controller has parameters (float, int, bool, trigger) and layers. Each layer has states
// (a clip length, loop flag, playback speed, root motion, events, attached state behaviours) and
// transitions between them, from a state or from "any state", on parameter conditions and/or an
// exit time, with a cross-fade duration. Build it in code:
//
//     auto c = std::make_shared<AnimatorController>("Hero");
//     c->AddFloat("Forward"); c->AddTrigger("Melee");
//     AnimatorLayer& base = c->AddLayer("Base Layer");
//     AnimatorState& grounded = base.AddState("Grounded", 1.0f, true);
//     grounded.SetBlend1D("Forward", {{0, {0, 0, 0}}, {0.5f, {0, 0, 2}}, {1, {0, 0, 5}}});
//     base.AddState("Punch", 0.8f, false).AddBehaviour<MyBehaviour>([](MyBehaviour& b) { b.last = true; });
//     grounded.AddTransition("Punch", 0.1f).When(ConditionMode::If, "Melee");
//     base.AddState("Punch").AddTransition("Grounded", 0.2f).AtExitTime(0.9f);  // AddState finds an existing state
//
// References returned by the builders stay valid while the controller lives.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/core/Name.h"

namespace engine {

class Animator;
class StateMachineBehaviour;

enum class AnimatorParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorParameter {
    Name name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// If / IfNot test a bool or trigger; Greater / Less a float or int; Equals / NotEqual an int.
enum class ConditionMode : int32_t { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    Name parameter;
    float threshold = 0.0f;
    // Where the parameter was found last: checked by name before use, searched again if it moved.
    mutable int parameterIndex = -1;
};

struct AnimatorTransition {
    Name destination;
    // Where the destination state was found last (checked by name before use, as above).
    mutable int destinationIndex = -1;
    // All must hold. Triggers used here are consumed when the transition starts.
    std::vector<AnimatorCondition> conditions;
    // With an exit time the transition can start only once the source state's normalized time
    // reaches exitTime (each loop for a looping state when exitTime < 1).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // Cross-fade length in seconds (0: switch at once).
    float duration = 0.25f;
    // Normalized time at which the destination starts.
    float offset = 0.0f;
    // "Any state" transitions only: may restart the state already playing.
    bool canTransitionToSelf = false;

    AnimatorTransition& When(ConditionMode mode, Name parameter, float threshold = 0.0f) {
        conditions.push_back({mode, parameter, threshold});
        return *this;
    }
    AnimatorTransition& AtExitTime(float normalized) {
        hasExitTime = true;
        exitTime = normalized;
        return *this;
    }
};

// Root motion of a state, in the object's local frame: m/s and degrees/s.
struct RootMotion {
    Vec3 velocity{};
    Vec3 angularVelocity{};
};

// One point of a blend table: the root motion at parameter values (x, y).
struct RootMotionSample {
    float x = 0.0f;
    float y = 0.0f;
    RootMotion motion{};
};

// An operation called by name (Component::SendMessage on the animator's object) when the clip
// passes `time` seconds, every loop.
struct AnimationEvent {
    float time = 0.0f;
    Name function;
    float floatParameter = 0.0f;
};

// One clip of a state's blend of clips, placed at parameter values (x, y).
struct ClipMotion {
    float x = 0.0f;
    float y = 0.0f;
    AnimationClipRef clip;
};

struct AnimatorState {
    Name name;
    Name tag;
    // Clip length in seconds (> 0).
    float length = 1.0f;
    bool loop = true;
    float speed = 1.0f;
    // Optional float parameter multiplying the speed.
    Name speedParameter;
    // Above 0: the ground speed (m/s) at which the clip's feet keep pace; the state then plays
    // at the object's measured ground speed over this (within a quarter and three times), so a
    // stride moved by something else (a navigation agent) neither slides nor stamps. Such a
    // state has no root motion of its own.
    float paceSpeed = 0.0f;
    // Root motion when there is no blend table or function.
    RootMotion rootMotion{};
    // Blend table over one or two float parameters: 1D interpolates between neighbours along x,
    // 2D weights samples by inverse squared distance (exact at a sample).
    Name blendParameterX, blendParameterY;
    std::vector<RootMotionSample> blend;
    // Most general: root motion computed from the animator (parameters, layer weights...).
    std::function<RootMotion(const Animator&)> rootMotionFunction;
    std::vector<AnimationEvent> events;
    // The pose: one clip, or a blend of clips over motionParameterX (1D, neighbours mixed) or
    // over X and Y (2D, inverse squared distance). Clips are sampled at the state's normalized
    // time, each over its own length, so a clip never changes the state's timing. Their events
    // fire with the state's (for a blend, those of the clip weighing most).
    AnimationClipRef clip;
    Name motionParameterX, motionParameterY;
    std::vector<ClipMotion> motions;
    // A looping blend of strides: one cycle lasts its clips' lengths by weight (a walk's second,
    // a run's two thirds), so that each stride plays at its own pace; else `length`.
    bool lengthFromMotions = false;
    std::vector<AnimatorTransition> transitions;
    // Makes one behaviour instance per animator; run in this order.
    std::vector<std::function<std::unique_ptr<StateMachineBehaviour>()>> behaviours;

    AnimatorTransition& AddTransition(Name destinationState, float duration = 0.25f);
    AnimatorState& AddEvent(float time, Name function, float floatParameter = 0.0f);
    AnimatorState& SetBlend1D(Name parameter, std::vector<std::pair<float, RootMotion>> samples);
    AnimatorState& SetBlend2D(Name parameterX, Name parameterY, std::vector<RootMotionSample> samples);
    AnimatorState& SetClip(AnimationClipRef c);
    AnimatorState& SetMotions1D(Name parameter, std::vector<std::pair<float, AnimationClipRef>> clips);
    AnimatorState& SetMotions2D(Name parameterX, Name parameterY, std::vector<ClipMotion> clips);
    bool HasPose() const { return clip != nullptr || !motions.empty(); }
    // Attaches a behaviour type; `configure` sets the fields of each new instance.
    template <typename T>
    AnimatorState& AddBehaviour(std::function<void(T&)> configure = {}) {
        behaviours.push_back([configure]() -> std::unique_ptr<StateMachineBehaviour> {
            auto b = std::make_unique<T>();
            if (configure) configure(*b);
            return b;
        });
        return *this;
    }
    // Root motion for the animator's current parameter values.
    RootMotion EvaluateRootMotion(const Animator& animator) const;
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;  // layer 0 always plays at weight 1
    // OnAnimatorIK(layer) is called for layers with an IK pass.
    bool ikPass = false;
    // Bones whose subtrees this layer poses (names); empty: the whole skeleton. A layer's pose
    // overrides the layers below it by the layer's weight.
    std::vector<std::string> boneMask;
    // State entered first; empty: the first state added.
    Name defaultState;
    std::deque<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    // Adds a state, or returns the existing one of that name (its settings unchanged).
    AnimatorState& AddState(Name name, float length = 1.0f, bool loop = true);
    AnimatorTransition& AddAnyStateTransition(Name destinationState, float duration = 0.25f);
    // Index of the state, or -1.
    int FindState(Name name) const;
    // The transition's destination state, as FindState finds it, without a search each frame.
    int DestinationOf(const AnimatorTransition& t) const;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    AnimatorController& AddFloat(Name name, float defaultValue = 0.0f);
    AnimatorController& AddInt(Name name, int defaultValue = 0);
    AnimatorController& AddBool(Name name, bool defaultValue = false);
    AnimatorController& AddTrigger(Name name);
    AnimatorLayer& AddLayer(std::string name, float defaultWeight = 1.0f);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::deque<AnimatorLayer>& layers() const { return layers_; }
    std::deque<AnimatorLayer>& layers() { return layers_; }
    // Index of the parameter, or -1.
    int FindParameter(Name name) const;

    // Problems with the data (unknown destination states or parameters, wrong condition kinds),
    // one sentence each; empty when the controller is sound. Animators ignore what is broken.
    std::vector<std::string> Validate() const;

private:
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorLayer> layers_;
};

}  // namespace engine
