/*
 * Runs a controller's layered state machines on one object and turns them into bone matrices.
 * Update delivers queued enter and exit calls, advances every layer, lets state behaviours run,
 * moves the object by root motion, collects IK goals and then marks the pose stale. EvaluatePose
 * blends the layers into pose_ and model_, either at once from Update or later when BoneMatrices
 * is read. Parameters, layers and clip bindings are arrays parallel to those of the controller, so
 * the same index serves both; EnsureController has to run before they are indexed, as it rebuilds
 * them when another controller is assigned.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Bools and triggers both live in Param::b, so the accessors of one kind accept the other.
bool IsBoolish(AnimatorParameterType t) { return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger; }
const char* KindName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "a float";
        case AnimatorParameterType::Int: return "an int";
        case AnimatorParameterType::Bool: return "a bool";
        case AnimatorParameterType::Trigger: return "a trigger";
    }
    return "a parameter";
}
}  // namespace

Animator::~Animator() = default;

void Animator::OnEnable() {
    gameObject().scene().GetSystem<AnimationSystem>().Add(this);
    moved_ = false;  // put somewhere new (a pooled enemy): not a stride
    // Until movement has been measured again, a paced state plays at the slowest pace StateSpeed
    // allows.
    groundSpeed_ = 0.0f;
}

void Animator::OnDisable() {
    if (auto* sys = gameObject().scene().FindSystem<AnimationSystem>()) sys->Remove(this);
}

// Remembers each text per animator, so a bad call made every frame logs a single line. The const
// getters report through here too.
void Animator::ReportOnce(const std::string& text) const {
    if (std::find(reported_.begin(), reported_.end(), text) != reported_.end()) return;
    reported_.push_back(text);
    Log::Error(text);
}

// Compares the assigned controller with the one the runtime state was built from and rebuilds on a
// difference; otherwise it costs one comparison. Returns false when there is no controller. The
// comparison is by pointer, so changes made inside the same controller are not noticed until
// Rebind.
bool Animator::EnsureController() {
    if (controller == built_) return built_ != nullptr;
    built_ = controller;
    params_.clear();
    layers_.clear();
    pending_.clear();
    if (!built_) return false;
    for (const AnimatorParameter& p : built_->parameters()) {
        Param v;
        // An int default is mirrored in f because StateSpeed multiplies by f whatever kind the
        // parameter is.
        v.f = p.type == AnimatorParameterType::Float ? p.defaultFloat
              : p.type == AnimatorParameterType::Int ? static_cast<float>(p.defaultInt)
                                                      : (p.defaultBool ? 1.0f : 0.0f);
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        params_.push_back(v);
    }
    const auto& layers = built_->layers();
    layers_.resize(layers.size());
    // Set when a state of any layer has a paceSpeed; it switches on the ground speed measurement
    // in Update.
    paced_ = false;
    for (size_t li = 0; li < layers.size(); ++li) {
        const AnimatorLayer& data = layers[li];
        for (const AnimatorState& st : data.states) paced_ = paced_ || st.paceSpeed > 0.0f;
        LayerState& L = layers_[li];
        L.weight = li == 0 ? 1.0f : std::clamp(data.defaultWeight, 0.0f, 1.0f);
        L.behaviours.resize(data.states.size());
        // The factories run once per animator, so behaviours keep their own fields and are not
        // shared between objects using the same controller. A factory may return null and is then
        // skipped.
        for (size_t s = 0; s < data.states.size(); ++s)
            for (const auto& make : data.states[s].behaviours)
                if (auto b = make()) L.behaviours[s].push_back(std::move(b));
        // An empty default name means the first state, an unknown name falls back to it as well,
        // and a layer without states gets -1, which the update and the pose skip.
        int start = data.defaultState.Empty() ? (data.states.empty() ? -1 : 0) : data.FindState(data.defaultState);
        if (start < 0 && !data.states.empty()) start = 0;
        L.current = start;
        // The default state's behaviours hear their enter in the first update.
        if (start >= 0) pending_.push_back({static_cast<int>(li), start, true, InfoFor(static_cast<int>(li), start, 0)});
    }
    return true;
}

// Forgetting built_ makes EnsureController see a change even for the same controller: parameters
// return to their defaults and layers to their start states. No exit calls are made for the states
// that were playing.
void Animator::Rebind() {
    built_.reset();
    layers_.clear();
    params_.clear();
    EnsureController();
}

// --- Parameters ---

int Animator::ParamIndex(Name name, AnimatorParameterType expected, bool report) const {
    // Yields an index valid for both params_ and the controller's parameters, or -1 for no
    // controller, an unknown name or the wrong kind. Floats and ints do not stand in for each
    // other: reading an int parameter with GetFloat reports an error and gives 0. The const_cast
    // lets a getter called before the first update build the state it reads.
    if (!const_cast<Animator*>(this)->EnsureController()) {
        if (report) ReportOnce("Animator on '" + this->name() + "' has no controller.");
        return -1;
    }
    int i = built_->FindParameter(name);
    if (i < 0) {
        if (report) ReportOnce("Animator on '" + this->name() + "': parameter '" + name.Str() + "' does not exist.");
        return -1;
    }
    AnimatorParameterType actual = built_->parameters()[static_cast<size_t>(i)].type;
    bool compatible = actual == expected || (IsBoolish(actual) && IsBoolish(expected));
    if (!compatible) {
        if (report)
            ReportOnce("Animator on '" + this->name() + "': parameter '" + name.Str() + "' is " + KindName(actual) +
                       ", not " + KindName(expected) + ".");
        return -1;
    }
    return i;
}

void Animator::SetFloat(Name name, float value) {
    int i = ParamIndex(name, AnimatorParameterType::Float, true);
    if (i < 0) return;
    params_[static_cast<size_t>(i)].f = value;
    // A direct set ends any damping in progress; a leftover velocity would push the next damped
    // call away from this value.
    params_[static_cast<size_t>(i)].dampVelocity = 0.0f;
}

// Moves the parameter part of the way towards the value on each call, so the caller repeats it
// every frame. A dampTime of zero or less sets the value at once, and a deltaTime of zero or less
// leaves it alone.
void Animator::SetFloat(Name name, float value, float dampTime, float deltaTime) {
    int i = ParamIndex(name, AnimatorParameterType::Float, true);
    if (i < 0) return;
    Param& p = params_[static_cast<size_t>(i)];
    if (dampTime <= 0.0f) {
        p.f = value;
        p.dampVelocity = 0.0f;
        return;
    }
    if (deltaTime <= 0.0f) return;
    // SmoothDamp updates dampVelocity by reference; it is kept in the parameter so that the next
    // call continues the same curve.
    p.f = math::SmoothDamp(p.f, value, p.dampVelocity, dampTime, deltaTime);
}

float Animator::GetFloat(Name name) const {
    int i = ParamIndex(name, AnimatorParameterType::Float, true);
    return i < 0 ? 0.0f : params_[static_cast<size_t>(i)].f;
}

void Animator::SetInt(Name name, int value) {
    int i = ParamIndex(name, AnimatorParameterType::Int, true);
    if (i < 0) return;
    params_[static_cast<size_t>(i)].i = value;
    // Keeps the mirror in f current, so an int can serve as a state's speed parameter.
    params_[static_cast<size_t>(i)].f = static_cast<float>(value);
}

int Animator::GetInt(Name name) const {
    int i = ParamIndex(name, AnimatorParameterType::Int, true);
    return i < 0 ? 0 : params_[static_cast<size_t>(i)].i;
}

void Animator::SetBool(Name name, bool value) {
    int i = ParamIndex(name, AnimatorParameterType::Bool, true);
    if (i < 0) return;
    params_[static_cast<size_t>(i)].b = value;
}

bool Animator::GetBool(Name name) const {
    int i = ParamIndex(name, AnimatorParameterType::Bool, true);
    return i >= 0 && params_[static_cast<size_t>(i)].b;
}

// The flag stays up until a transition that names it starts or ResetTrigger is called. Conditions
// are not tested during a cross-fade, so a trigger set then can wait for the fade to finish.
void Animator::SetTrigger(Name name) {
    int i = ParamIndex(name, AnimatorParameterType::Trigger, true);
    if (i >= 0) params_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(Name name) {
    int i = ParamIndex(name, AnimatorParameterType::Trigger, true);
    if (i >= 0) params_[static_cast<size_t>(i)].b = false;
}

bool Animator::GetTrigger(Name name) const {
    int i = ParamIndex(name, AnimatorParameterType::Trigger, true);
    return i >= 0 && params_[static_cast<size_t>(i)].b;
}

// Tests the name only, whatever the kind, and reports nothing when it is missing.
bool Animator::HasParameter(Name name) const {
    return const_cast<Animator*>(this)->EnsureController() && built_->FindParameter(name) >= 0;
}

// --- States ---

AnimatorStateInfo Animator::InfoFor(int layerIndex, int state, float normalized) const {
    AnimatorStateInfo info;
    // State -1, a layer with nothing playing, gives a default info instead of indexing the states.
    if (!built_ || state < 0) return info;
    const AnimatorState& s = built_->layers()[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    info.name = s.name;
    info.tag = s.tag;
    info.stateIndex = state;
    info.normalizedTime = normalized;
    // Length and speed are worked out for this moment: they follow the blend parameters, the speed
    // parameter and the measured pace, so two calls for one state can differ.
    info.length = CycleLength(layerIndex, state);
    info.speed = StateSpeed(layerIndex, state);
    info.loop = s.loop;
    return info;
}

// Multiplies the state's speed, the animator's speed, the pace and the speed parameter. The result
// may be negative, which runs the state backwards.
float Animator::StateSpeed(int layerIndex, int state) const {
    const AnimatorState& s = built_->layers()[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    float k = s.speed * speed;
    constexpr float kSlowestPace = 0.25f, kFastestPace = 3.0f;
    // Matches the stride to the ground covered: with paceSpeed 2 and a ground speed of 3 the
    // factor is 1.5. Standing still gives 0.25 rather than a frozen pose, and the factor stops
    // growing at 3.
    if (s.paceSpeed > 0.0f) k *= std::clamp(groundSpeed_ / s.paceSpeed, kSlowestPace, kFastestPace);
    if (!s.speedParameter.Empty()) {
        int i = built_->FindParameter(s.speedParameter);
        if (i >= 0) k *= params_[static_cast<size_t>(i)].f;
    }
    return k;
}

// Asks about one given layer and stays silent on failure; a negative layer is not a search over
// the layers here, as it is in Play.
bool Animator::HasState(int layer, Name state) const {
    if (!const_cast<Animator*>(this)->EnsureController()) return false;
    if (layer < 0 || layer >= layerCount()) return false;
    return built_->layers()[static_cast<size_t>(layer)].FindState(state) >= 0;
}

// Calls the behaviours of one state immediately. The info is taken once before the loop, so each
// behaviour in the list sees the same values even if an earlier one changes parameters or speed.
void Animator::CallBehaviours(int layerIndex, int state, bool enter) {
    LayerState& L = layers_[static_cast<size_t>(layerIndex)];
    if (state < 0 || static_cast<size_t>(state) >= L.behaviours.size() || L.behaviours[static_cast<size_t>(state)].empty())
        return;
    float t = state == L.current ? L.time : (state == L.next ? L.nextTime : 0.0f);
    AnimatorStateInfo info = InfoFor(layerIndex, state, t);
    auto& list = L.behaviours[static_cast<size_t>(state)];
    for (size_t k = 0; k < list.size(); ++k) {
        StateMachineBehaviour* b = list[k].get();
        if (enter)
            Scene::Guard(this, "OnStateEnter", [&] { b->OnStateEnter(*this, info, layerIndex); });
        else
            Scene::Guard(this, "OnStateExit", [&] { b->OnStateExit(*this, info, layerIndex); });
    }
}

// Jumps to a state without a fade. With deferCalls the enter and exit calls are queued with a
// snapshot of the state info and delivered by the next Update; Play uses this because game code
// can call it at any moment. StartTransition, already inside the update, has them made at once.
void Animator::SwitchState(int layerIndex, int state, float normalizedTime, bool deferCalls) {
    LayerState& L = layers_[static_cast<size_t>(layerIndex)];
    auto exitCall = [&](int s) {
        if (s < 0) return;
        if (deferCalls)
            pending_.push_back({layerIndex, s, false, InfoFor(layerIndex, s, s == L.current ? L.time : L.nextTime)});
        else
            CallBehaviours(layerIndex, s, false);
    };
    int oldCurrent = L.current, oldNext = L.next;
    // The exits come before the layer changes, so their info still carries the times the old
    // states had reached.
    exitCall(oldCurrent);
    // An interrupted fade leaves two states, and both were entered, so both must be told to exit;
    // a state that is current and next at once hears it once.
    if (oldNext >= 0 && oldNext != oldCurrent) exitCall(oldNext);
    L.current = state;
    L.time = normalizedTime;
    L.next = -1;
    // Clearing next and the fade values also cancels a fade that was running, so the new state
    // shows at full strength from the next evaluation.
    L.nextTime = L.fade = L.fadeDuration = 0.0f;
    if (deferCalls)
        pending_.push_back({layerIndex, state, true, InfoFor(layerIndex, state, normalizedTime)});
    else
        CallBehaviours(layerIndex, state, true);
}

// A negative layer searches the layers in order and takes the first that has the state.
void Animator::Play(Name state, int layer) {
    if (!EnsureController()) {
        ReportOnce("Animator on '" + name() + "' has no controller.");
        return;
    }
    int li = layer;
    int s = -1;
    if (layer < 0) {
        // The search stops at the first hit, because s is then no longer negative, and li is
        // written only on that hit.
        for (int i = 0; i < layerCount() && s < 0; ++i)
            if ((s = built_->layers()[static_cast<size_t>(i)].FindState(state)) >= 0) li = i;
    } else if (layer < layerCount()) {
        s = built_->layers()[static_cast<size_t>(layer)].FindState(state);
    }
    if (s < 0) {
        ReportOnce("Animator on '" + name() + "': state '" + state.Str() + "' could not be found.");
        return;
    }
    LayerState& L = layers_[static_cast<size_t>(li)];
    // A state that is playing alone, or is already being faded to, is left as it is. A state that
    // is current but fading out does not count as playing: Play cancels that fade and restarts it
    // from 0.
    if ((L.current == s && L.next < 0) || L.next == s) return;  // already playing: no restart
    SwitchState(li, s, 0.0f, true);
}

// The duration is in seconds. The destination's enter call is queued here, while the exit of the
// state left behind is made by UpdateLayer once the fade is complete. A duration of zero or less
// becomes a plain Play.
void Animator::CrossFade(Name state, float duration, int layer) {
    if (duration <= 0.0f) {
        Play(state, layer);
        return;
    }
    if (!EnsureController()) {
        ReportOnce("Animator on '" + name() + "' has no controller.");
        return;
    }
    int li = layer;
    int s = -1;
    if (layer < 0) {
        for (int i = 0; i < layerCount() && s < 0; ++i)
            if ((s = built_->layers()[static_cast<size_t>(i)].FindState(state)) >= 0) li = i;
    } else if (layer < layerCount()) {
        s = built_->layers()[static_cast<size_t>(layer)].FindState(state);
    }
    if (s < 0) {
        ReportOnce("Animator on '" + name() + "': state '" + state.Str() + "' could not be found.");
        return;
    }
    LayerState& L = layers_[static_cast<size_t>(li)];
    if ((L.current == s && L.next < 0) || L.next == s) return;
    if (L.next >= 0) {
        // Finish the running fade at once, then fade from its destination.
        pending_.push_back({li, L.current, false, InfoFor(li, L.current, L.time)});
        // With A fading to B and a call for C, A's exit is queued, B becomes current at the time
        // it had reached, and C fades in from 0. A layer holds just two states, so A's share of
        // the pose disappears at once.
        L.current = L.next;
        L.time = L.nextTime;
    }
    L.next = s;
    L.nextTime = 0.0f;
    L.fade = 0.0f;
    L.fadeDuration = duration;
    pending_.push_back({li, s, true, InfoFor(li, s, 0.0f)});
}

// During a cross-fade this is still the state being left; the destination takes its place when the
// fade ends.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!const_cast<Animator*>(this)->EnsureController() || layer < 0 || layer >= layerCount()) {
        ReportOnce("Animator on '" + name() + "': layer " + std::to_string(layer) + " does not exist.");
        return {};
    }
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    return InfoFor(layer, L.current, L.time);
}

// Outside a cross-fade the result is an empty info, not an error; only a bad layer is reported.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!const_cast<Animator*>(this)->EnsureController() || layer < 0 || layer >= layerCount()) {
        ReportOnce("Animator on '" + name() + "': layer " + std::to_string(layer) + " does not exist.");
        return {};
    }
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    return L.next >= 0 ? InfoFor(layer, L.next, L.nextTime) : AnimatorStateInfo{};
}

Name Animator::CurrentStateName(int layer) const {
    if (!const_cast<Animator*>(this)->EnsureController() || layer < 0 || layer >= layerCount()) return {};
    const int s = layers_[static_cast<size_t>(layer)].current;
    return s < 0 ? Name{} : built_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name;
}

Name Animator::NextStateName(int layer) const {
    if (!const_cast<Animator*>(this)->EnsureController() || layer < 0 || layer >= layerCount()) return {};
    const int s = layers_[static_cast<size_t>(layer)].next;
    return s < 0 ? Name{} : built_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(s)].name;
}

bool Animator::IsInTransition(int layer) const {
    // The call to layerCount builds the runtime state if needed, so layers_ can be indexed
    // afterwards.
    if (layer < 0 || layer >= layerCount()) return false;
    return layers_[static_cast<size_t>(layer)].next >= 0;
}

// Counts playing states, not clips inside a blend: 1 normally, 2 during a cross-fade, and 0 for an
// empty or unknown layer.
int Animator::PlayingClipCount(int layer) const {
    if (!const_cast<Animator*>(this)->EnsureController() || layer < 0 || layer >= layerCount()) return 0;
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    if (L.current < 0) return 0;
    return L.next >= 0 ? 2 : 1;
}

// --- Layers ---

int Animator::layerCount() const {
    // Builds first, so a count asked for before the first update is right; without a controller
    // layers_ is empty and the count is 0.
    const_cast<Animator*>(this)->EnsureController();
    return static_cast<int>(layers_.size());
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    if (!const_cast<Animator*>(this)->EnsureController()) return -1;
    const auto& layers = built_->layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

std::string Animator::GetLayerName(int layer) const {
    if (!const_cast<Animator*>(this)->EnsureController() || layer < 0 || layer >= layerCount()) return {};
    return built_->layers()[static_cast<size_t>(layer)].name;
}

float Animator::GetLayerWeight(int layer) const {
    if (!const_cast<Animator*>(this)->EnsureController() || layer < 0 || layer >= layerCount()) return 0.0f;
    return layers_[static_cast<size_t>(layer)].weight;
}

// Weights are held to 0..1. A layer at weight 0 no longer shapes the pose, but UpdateLayer still
// advances it, so its events and transitions go on.
void Animator::SetLayerWeight(int layer, float weight) {
    if (!EnsureController() || layer < 0 || layer >= layerCount()) {
        ReportOnce("Animator on '" + name() + "': layer " + std::to_string(layer) + " does not exist.");
        return;
    }
    if (layer == 0) return;  // the base layer always plays fully
    layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// --- IK goals ---

namespace {
// The goal's number picks both its entry in goals_ and its bone chain in ikChains_, so the two
// must share one order. Clamping keeps a stray enum value inside the four entries.
int GoalIndex(AvatarIKGoal g) { return std::clamp(static_cast<int>(g), 0, 3); }
}  // namespace

// Goals are given in world space and turned into model space when the pose is evaluated. Update
// does not clear them, so a goal and its weight hold until set again.
void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& p) { goals_[GoalIndex(goal)].position = p; }
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const { return goals_[GoalIndex(goal)].position; }
void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& q) { goals_[GoalIndex(goal)].rotation = q; }
Quat Animator::GetIKRotation(AvatarIKGoal goal) const { return goals_[GoalIndex(goal)].rotation; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) {
    goals_[GoalIndex(goal)].positionWeight = std::clamp(w, 0.0f, 1.0f);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[GoalIndex(goal)].positionWeight; }
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) {
    goals_[GoalIndex(goal)].rotationWeight = std::clamp(w, 0.0f, 1.0f);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[GoalIndex(goal)].rotationWeight; }
void Animator::SetLookAtPosition(const Vec3& p) { lookAtPosition_ = p; }
void Animator::SetLookAtWeight(float w) { lookAtWeight_ = std::clamp(w, 0.0f, 1.0f); }

// --- The update ---

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // Every condition must hold, so a transition without conditions passes and is governed by its
    // exit time alone.
    const auto& parameters = built_->parameters();
    for (const AnimatorCondition& c : t.conditions) {
        // The index found last time is cached in the condition itself. It is checked against the
        // name before use and looked up again if it no longer fits.
        int i = c.parameterIndex;
        if (i < 0 || static_cast<size_t>(i) >= parameters.size() || parameters[static_cast<size_t>(i)].name != c.parameter)
            i = c.parameterIndex = built_->FindParameter(c.parameter);
        // A parameter that does not exist fails the whole transition, even for IfNot.
        if (i < 0) return false;
        const Param& p = params_[static_cast<size_t>(i)];
        AnimatorParameterType type = built_->parameters()[static_cast<size_t>(i)].type;
        float value = type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = p.b; break;
            case ConditionMode::IfNot: ok = !p.b; break;
            case ConditionMode::Greater: ok = value > c.threshold; break;
            case ConditionMode::Less: ok = value < c.threshold; break;
            // Equality compares whole numbers, since the threshold is stored as a float: 2.0
            // matches an int of 2, and 1.6 rounds to 2 as well.
            case ConditionMode::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
            case ConditionMode::NotEqual: ok = p.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Tells whether the step from prev to now satisfies the exit time. Without one, the conditions
// alone decide.
bool Animator::ExitTimeReached(const AnimatorTransition& t, float prev, float now, bool loop) const {
    if (!t.hasExitTime) return true;
    // A looping state offers its exit once per loop, in the step that crosses it. For exit time
    // 0.75, a step from 1.70 to 1.80 gives floor 1 against floor 0 and passes, while 0.80 to 0.90
    // gives 0 and 0 and waits for 1.75. The conditions must hold in that very step. The equality
    // covers a step of zero length that rests on the exit time.
    if (loop && t.exitTime < 1.0f) return std::floor(now - t.exitTime) > std::floor(prev - t.exitTime) || now == t.exitTime;
    // From 1 upwards the exit time counts whole plays, so 2.5 means two and a half loops, and once
    // reached it stays reached.
    return now >= t.exitTime;
}

// Expects conditions already tested by UpdateLayer. Triggers are cleared before any behaviour is
// called, so one that a behaviour sets in response is kept for a later transition.
void Animator::StartTransition(int layerIndex, const AnimatorTransition& t, int destination) {
    // Triggers used by the transition are consumed.
    for (const AnimatorCondition& c : t.conditions) {
        int i = built_->FindParameter(c.parameter);
        if (i >= 0 && built_->parameters()[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
            params_[static_cast<size_t>(i)].b = false;
    }
    LayerState& L = layers_[static_cast<size_t>(layerIndex)];
    // A transition back to the current state restarts it at the offset without a blend, with both
    // its exit and its enter call.
    if (t.duration <= 0.0f || destination == L.current) {
        SwitchState(layerIndex, destination, t.offset, false);
        return;
    }
    L.next = destination;
    L.nextTime = t.offset;
    L.fade = 0.0f;
    L.fadeDuration = t.duration;
    // The new state is entered when the fade begins, and the old one exits when it ends, so for
    // the length of the fade both count as active.
    CallBehaviours(layerIndex, destination, true);
}

namespace {
// Whether a clip sweeping from `prev` to `now` (normalized state times) passes `at` (a share of
// one play). Looping clips fire once per loop over [prev, now); a clip that plays once fires an
// event at its very end when it reaches it, so a state's last event is never lost to the exit.
bool EventDue(bool loop, float at, float prev, float now) {
    // An event at 0.25 in a step from 0.9 to 1.3 gives ceil 2 against ceil 1 and fires; an event
    // at 0 fires in the first step, as ceil(0.02) exceeds ceil(0). A step longer than a whole loop
    // still fires it just once.
    if (loop) return std::ceil(now - at) > std::ceil(prev - at);
    // Events placed beyond the end count as being at the end.
    if (at >= 1.0f) return prev < 1.0f && now >= 1.0f;
    return prev <= at && at < now;
}
}  // namespace

// Sends the events that one step passed, first those of the state and then those of its clip. The
// receivers are game code and may change this animator before the call returns.
void Animator::FireEvents(int layerIndex, int state, float prevNormalized, float nowNormalized) {
    const AnimatorState& s = built_->layers()[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    // Time that stands still or runs backwards fires nothing.
    if (nowNormalized <= prevNormalized) return;
    // The clip whose events fire: the state's, or the blend's heaviest.
    const AnimationClip* clip = s.clip.get();
    if (!clip && !s.motions.empty()) {
        const float x = s.motionParameterX.Empty() ? 0.0f : GetFloat(s.motionParameterX);
        const float y = s.motionParameterY.Empty() ? 0.0f : GetFloat(s.motionParameterY);
        float best = -1.0f;
        for (const ClipMotion& m : s.motions) {
            // The nearest motion stands in for the heaviest, since weights fall with distance.
            // Without a Y parameter only X counts; on equal distances the earlier motion wins.
            const float d = (m.x - x) * (m.x - x) + (s.motionParameterY.Empty() ? 0.0f : (m.y - y) * (m.y - y));
            if (best < 0.0f || d < best) {
                best = d;
                clip = m.clip.get();
            }
        }
    }
    const bool clipEvents = clip && !clip->events.empty() && clip->length > 0.0f;
    if (s.events.empty() && !clipEvents) return;
    auto fire = [&](float at, Name function, float parameter) {
        if (!EventDue(s.loop, at, prevNormalized, nowNormalized)) return;
        bool receiver = false;
        // The components are searched beforehand, so that a function nobody has leads to an error
        // message naming the event and its state.
        for (const auto& c : gameObject().components())
            if (!c->IsDestroyRequested() && c->Methods().Find(function)) receiver = true;
        if (!receiver) {
            ReportOnce("Animator on '" + name() + "': animation event '" + function.Str() + "' of state '" +
                       s.name.Str() + "' has no receiver.");
            return;
        }
        Component::SendMessage(gameObject(), function, parameter);
    };
    // State events are placed by the state's own length and clip events by the clip's. A clip
    // event therefore keeps its place in the movement when a blend changes the cycle length.
    for (const AnimationEvent& e : s.events) fire(e.time / s.length, e.function, e.floatParameter);
    if (clipEvents)
        for (const ClipEvent& e : clip->events) fire(e.time / clip->length, e.function, e.floatParameter);
}

// Moves one layer on by dt: time and events first, then either the running fade or a search for a
// transition. At most one transition starts per step.
void Animator::UpdateLayer(int li, float dt) {
    LayerState& L = layers_[static_cast<size_t>(li)];
    if (L.current < 0) return;
    const AnimatorLayer& data = built_->layers()[static_cast<size_t>(li)];
    const AnimatorState& cur = data.states[static_cast<size_t>(L.current)];

    float prev = L.time;
    // State time counts plays, not seconds: 0.1 s at speed 2 in a cycle of 0.8 s adds 0.25. It is
    // not wrapped, so 2.3 means 30 percent into the third loop; the exit and event tests rely on
    // that.
    L.time += dt * StateSpeed(li, L.current) / CycleLength(li, L.current);
    FireEvents(li, L.current, prev, L.time);
    if (L.current < 0) return;

    if (L.next >= 0) {
        float prevNext = L.nextTime;
        L.nextTime += dt * StateSpeed(li, L.next) / CycleLength(li, L.next);
        FireEvents(li, L.next, prevNext, L.nextTime);
        // The fade runs in plain seconds, independent of either state's speed.
        L.fade += dt;
        // A receiver called by FireEvents may have ended the fade with Play, so next is tested
        // again before it is made current.
        if (L.next >= 0 && L.fade >= L.fadeDuration) {
            int old = L.current;
            L.current = L.next;
            // The destination keeps the time it reached while fading in, so its movement continues
            // without a jump.
            L.time = L.nextTime;
            L.next = -1;
            L.fade = L.fadeDuration = 0.0f;
            CallBehaviours(li, old, false);
        }
        return;  // no new transition during a cross-fade
    }

    // Transitions from any state are tested before the state's own, and within a list the first
    // match wins, so the list order is the priority.
    for (const AnimatorTransition& t : data.anyStateTransitions) {
        int dest = data.DestinationOf(t);
        // Without canTransitionToSelf the current state is skipped; otherwise a condition that
        // stays true would restart it again and again.
        if (dest < 0 || (dest == L.current && !t.canTransitionToSelf)) continue;
        if (ConditionsHold(t) && ExitTimeReached(t, prev, L.time, cur.loop)) {
            StartTransition(li, t, dest);
            return;
        }
    }
    for (const AnimatorTransition& t : cur.transitions) {
        int dest = data.DestinationOf(t);
        if (dest < 0) continue;
        if (ConditionsHold(t) && ExitTimeReached(t, prev, L.time, cur.loop)) {
            StartTransition(li, t, dest);
            return;
        }
    }
}

// Takes motion from the base layer only. The deltas and velocities are stored even when they are
// not applied, so that OnAnimatorMove receivers can read them and move the object themselves.
void Animator::ApplyRootMotion(float dt) {
    RootMotion rm{};
    if (!layers_.empty() && layers_[0].current >= 0) {
        const LayerState& L = layers_[0];
        const AnimatorLayer& data = built_->layers()[0];
        const AnimatorState& cur = data.states[static_cast<size_t>(L.current)];
        rm = cur.EvaluateRootMotion(*this);
        float k = StateSpeed(0, L.current);
        // Root motion is scaled by the playing speed, so the object covers more ground when its
        // steps are faster.
        rm.velocity *= k;
        rm.angularVelocity *= k;
        if (L.next >= 0 && L.fadeDuration > 0.0f) {
            const AnimatorState& nx = data.states[static_cast<size_t>(L.next)];
            RootMotion b = nx.EvaluateRootMotion(*this);
            float kn = StateSpeed(0, L.next);
            float w = std::clamp(L.fade / L.fadeDuration, 0.0f, 1.0f);
            // During a fade both motions are mixed by the elapsed share: 0.1 s into a 0.4 s fade
            // takes a quarter of the new one.
            rm.velocity = rm.velocity + (b.velocity * kn - rm.velocity) * w;
            rm.angularVelocity = rm.angularVelocity + (b.angularVelocity * kn - rm.angularVelocity) * w;
        }
    }
    Transform& t = transform();
    Quat rot = t.rotation();
    deltaPosition_ = rot * rm.velocity * dt;
    Vec3 turn = rm.angularVelocity * dt;
    // The turn vector is an axis scaled by degrees: 90 degrees per second over 0.1 s has length 9.
    // A zero turn has no axis to divide out, hence the identity.
    float degrees = turn.Magnitude();
    deltaRotation_ = degrees > 0.0f ? Quat::AngleAxis(degrees, turn / degrees) : Quat::Identity();
    velocity_ = dt > 0.0f ? deltaPosition_ / dt : Vec3::Zero();
    angularVelocity_ = rot * rm.angularVelocity;

    bool handled = false;
    const auto& comps = gameObject().components();
    // The object's combined hook flags spare the scan over its components when none of them has
    // this callback.
    const bool anyReceiver = (gameObject().componentHooks() & kHookAnimatorMove) != 0;
    // The loop goes by index and rereads the size, since a callback may add components and move
    // the array.
    for (size_t i = 0; anyReceiver && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!(c->Hooks() & kHookAnimatorMove) || !c->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
        handled = true;
        Scene::Guard(c, "OnAnimatorMove", [&] { c->OnAnimatorMove(); });
    }
    // One receiver is enough to take over the movement, even with applyRootMotion set.
    if (handled || !applyRootMotion) return;
    if (!(deltaPosition_ == Vec3::Zero())) t.SetPosition(t.position() + deltaPosition_);
    // Multiplying on the right turns about the object's own axes.
    if (degrees > 0.0f) t.SetRotation(rot * deltaRotation_);
}

// Lets components set IK goals, once for each layer with ikPass. It runs before the pose is marked
// stale, so the goals shape this frame's pose.
void Animator::RunIK() {
    for (int li = 0; li < layerCount(); ++li) {
        if (!built_->layers()[static_cast<size_t>(li)].ikPass) continue;
        // The hook flags belong to the object and not to a layer, so no later layer could find a
        // receiver either.
        if (!(gameObject().componentHooks() & kHookAnimatorIK)) return;
        const auto& comps = gameObject().components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!(c->Hooks() & kHookAnimatorIK) || !c->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
            Scene::Guard(c, "OnAnimatorIK", [&] { c->OnAnimatorIK(li); });
        }
    }
}

// Advances the animator by one step. The order matters: queued calls come before time moves, so a
// start state hears its enter call before its first update call, and root motion sees the states
// chosen in this step.
void Animator::Update(float deltaTime) {
    if (!EnsureController()) return;
    if (paced_ && deltaTime > 0.0f) {
        // Smoothed over about a tenth of a second: a step's jolt is not a change of pace.
        constexpr float kPaceRate = 10.0f;
        const Vec3 at = transform().position();
        if (moved_) {
            // Height is left out, so falling or riding a lift does not count as walking.
            const Vec3 d{at.x - lastPosition_.x, 0.0f, at.z - lastPosition_.z};
            // A step of 0.02 s closes 0.2 of the gap: from 0 towards 5 the speed becomes 1. The
            // cap at 1 keeps a long step from overshooting.
            groundSpeed_ += (d.Magnitude() / deltaTime - groundSpeed_) * std::min(1.0f, deltaTime * kPaceRate);
        }
        lastPosition_ = at;
        moved_ = true;
    }
    if (!pending_.empty()) {
        std::vector<PendingCall> calls;
        // Swapping empties the queue first, so a Play made inside one of these calls is queued for
        // the next update and does not alter the list being walked.
        calls.swap(pending_);
        for (const PendingCall& p : calls) {
            // A callback can change the controller midway, which leaves the remaining calls with
            // layer or state numbers that may no longer exist.
            if (p.layer >= layerCount()) continue;
            auto& list = layers_[static_cast<size_t>(p.layer)].behaviours;
            if (p.state < 0 || static_cast<size_t>(p.state) >= list.size()) continue;
            for (auto& b : list[static_cast<size_t>(p.state)]) {
                StateMachineBehaviour* raw = b.get();
                if (p.enter)
                    Scene::Guard(this, "OnStateEnter", [&] { raw->OnStateEnter(*this, p.info, p.layer); });
                else
                    Scene::Guard(this, "OnStateExit", [&] { raw->OnStateExit(*this, p.info, p.layer); });
            }
        }
    }
    // A negative step is treated as no time at all; the calls below are still made.
    float dt = std::max(deltaTime, 0.0f);
    for (int li = 0; li < layerCount(); ++li) UpdateLayer(li, dt);
    for (int li = 0; li < layerCount(); ++li) {
        LayerState& L = layers_[static_cast<size_t>(li)];
        // Both states are copied into the list before any behaviour runs. During a fade the
        // outgoing and the incoming state each get their update call.
        for (int s : {L.current, L.next}) {
            if (s < 0 || L.behaviours[static_cast<size_t>(s)].empty()) continue;
            AnimatorStateInfo info = InfoFor(li, s, s == L.current ? L.time : L.nextTime);
            for (auto& b : L.behaviours[static_cast<size_t>(s)]) {
                StateMachineBehaviour* raw = b.get();
                Scene::Guard(this, "OnStateUpdate", [&] { raw->OnStateUpdate(*this, info, li); });
            }
        }
    }
    ApplyRootMotion(dt);
    RunIK();
    // Only marked here: an animator whose matrices nobody reads does not pay for sampling its
    // clips.
    poseDirty_ = matricesDirty_ = true;
    // Transforms that follow bones need the pose now; bones that only take a transform's pose
    // (a steering wheel) wait, like the rest, for a renderer to ask.
    const bool followed = std::any_of(bound_.begin(), bound_.end(), [](const BoundBone& b) { return b.mode == BoneBindMode::Follow; });
    if (skeleton && (cullingMode == AnimatorCullingMode::AlwaysAnimate || followed)) {
        EvaluatePose();
        WriteFollowers();
    }
}

// --- Skeleton and pose ---

void Animator::PrepareSkeleton() {
    // Prepares what depends on the pair of controller and skeleton and does nothing while both
    // pointers stay the same. Clips name their bones, so each is bound here once instead of
    // looking names up on every sample.
    if (preparedFor_ == built_ && preparedSkeleton_ == skeleton) return;
    preparedFor_ = built_;
    preparedSkeleton_ = skeleton;
    // Every evaluation starts from the rest pose: copied once here from the bones.
    rest_ = {};
    if (skeleton) rest_.SetRest(*skeleton);
    bindings_.clear();
    layerMasks_.clear();
    if (!built_ || !skeleton) return;
    const Skeleton& sk = *skeleton;
    for (const AnimatorLayer& layer : built_->layers()) {
        auto& perState = bindings_.emplace_back();
        for (const AnimatorState& st : layer.states) {
            auto& perClip = perState.emplace_back();
            // Entry 0 belongs to the state's own clip and entry i + 1 to motion i. Entries are
            // added even without a clip, because SampleState relies on these positions.
            perClip.push_back({st.clip ? st.clip->Bind(sk) : std::vector<int>{}, {}});
            for (const ClipMotion& m : st.motions) perClip.push_back({m.clip ? m.clip->Bind(sk) : std::vector<int>{}, {}});
        }
        std::vector<bool>& mask = layerMasks_.emplace_back();
        // An empty mask means the whole skeleton. If the layer lists roots but none is found, the
        // mask stays false throughout and the layer moves no bone.
        if (!layer.boneMask.empty()) {
            mask.assign(sk.bones.size(), false);
            for (const std::string& root : layer.boneMask) {
                const int r = sk.Find(root);
                if (r < 0) continue;
                for (int b = 0; b < sk.boneCount(); ++b)
                    if (sk.IsUnder(b, r)) mask[static_cast<size_t>(b)] = true;
            }
        }
    }
    // Stores four chains of three bones, upper, lower and end. A bone the skeleton lacks becomes
    // -1, and ApplyIKGoals passes that chain over.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k) ikChains_[g][k] = sk.Find(bones::kIKChains[g][k]);
    pose_ = rest_;
    model_.clear();
}

int Animator::FindBone(std::string_view bone) const { return skeleton ? skeleton->Find(bone) : -1; }

// Fills w with one weight per motion. The weights add up to 1 in 1D but not in 2D, so callers
// divide by the total. The 1D case needs the motions sorted by rising x, and values outside their
// range take the end motion whole.
void Animator::MotionWeights(const AnimatorState& st, std::vector<float>& w) const {
    // Neighbours along X in 1D, inverse squared distance in 2D.
    const size_t n = st.motions.size();
    w.assign(n, 0.0f);
    if (n == 0) return;
    const float x = st.motionParameterX.Empty() ? 0.0f : GetFloat(st.motionParameterX);
    if (st.motionParameterY.Empty()) {
        if (x <= st.motions.front().x) w.front() = 1.0f;
        else if (x >= st.motions.back().x) w.back() = 1.0f;
        else
            for (size_t i = 1; i < n; ++i)
                if (x <= st.motions[i].x) {
                    const float span = st.motions[i].x - st.motions[i - 1].x;
                    // For motions at 0, 2 and 6 and an x of 3, t is (3 - 2) / (6 - 2) = 0.25,
                    // giving weights 0, 0.75 and 0.25.
                    const float t = span > 0.0f ? (x - st.motions[i - 1].x) / span : 1.0f;
                    w[i - 1] = 1.0f - t;
                    w[i] = t;
                    break;
                }
        return;
    }
    const float y = GetFloat(st.motionParameterY);
    for (size_t i = 0; i < n; ++i) {
        const float d2 = (x - st.motions[i].x) * (x - st.motions[i].x) + (y - st.motions[i].y) * (y - st.motions[i].y);
        // Directly on a motion that motion takes everything, which also avoids dividing by zero;
        // weights already written are wiped.
        if (d2 < 1e-8f) {
            w.assign(n, 0.0f);
            w[i] = 1.0f;
            return;
        }
        // Distances of 1 and 2 give 1 and 0.25, which is 80 and 20 percent after division by the
        // total.
        w[i] = 1.0f / d2;
    }
}

// Seconds one play of the state takes. For a blend it is the weighted mean of the clip lengths:
// clips of 1.0 s and 0.6 s in equal parts give 0.8 s. As the motions share one normalized time,
// their steps stay aligned while the blend shifts.
float Animator::CycleLength(int layerIndex, int state) const {
    const AnimatorState& s = built_->layers()[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    if (!s.lengthFromMotions || s.motions.empty()) return s.length;
    MotionWeights(s, cycleWeights_);
    float total = 0.0f, length = 0.0f;
    for (size_t i = 0; i < s.motions.size(); ++i) {
        const AnimationClip* c = s.motions[i].clip.get();
        // Clips without length are left out of the total as well, so they do not shorten the mean.
        if (!c || c->length <= 0.0f) continue;
        total += cycleWeights_[i];
        length += cycleWeights_[i] * c->length;
    }
    return total > 0.0f ? length / total : s.length;
}

// Writes the state's pose, laid over base, into out. Returns false and leaves out untouched when
// the state has no pose or no motion has a usable weight. base and out may be the same pose, as
// the blend is gathered in sum_ before out is written.
bool Animator::SampleState(int li, int state, float normalized, const Pose& base, Pose& out) {
    const AnimatorState& st = built_->layers()[static_cast<size_t>(li)].states[static_cast<size_t>(state)];
    if (!st.HasPose()) return false;
    auto& maps = bindings_[static_cast<size_t>(li)][static_cast<size_t>(state)];
    auto clipTime = [&](const AnimationClip& c) {
        // Looping keeps the fraction: 2.3 in a 2 s clip samples 0.6 s, and -0.25 becomes 0.75, so
        // running backwards loops too. Without looping the clip holds its first or last moment.
        const float phase = st.loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.0f, 1.0f);
        return phase * c.length;
    };
    if (st.clip) {
        if (&out != &base) out = base;
        st.clip->Sample(clipTime(*st.clip), maps[0].bones, out, maps[0].keyHints);
        return true;
    }
    const size_t n = st.motions.size();
    MotionWeights(st, motionWeights_);
    float total = 0.0f;
    sum_.Zero(base.size());
    for (size_t i = 0; i < n; ++i) {
        const float w = motionWeights_[i];
        // Skips sampling for weights too small to show; in 2D that means motions 100 or more units
        // away. The total counts only what was added, so the result remains a true average.
        if (w <= 1e-4f) continue;
        // Each motion starts from base, so bones its clip does not move add the pose of the layers
        // below, and a motion without a clip adds just that.
        motionPose_ = base;
        if (const AnimationClip* c = st.motions[i].clip.get()) c->Sample(clipTime(*c), maps[i + 1].bones, motionPose_, maps[i + 1].keyHints);
        sum_.Accumulate(motionPose_, w);
        total += w;
    }
    if (total <= 0.0f) return false;
    sum_.Normalize(total);
    out = sum_;
    return true;
}

// Builds pose_ from the rest pose upwards, layer by layer, then model_ and the IK corrections.
// Each layer is sampled over the result of those beneath it, so bones it has no keys for stay as
// they were.
void Animator::EvaluatePose() {
    if (!skeleton) return;
    // Without a controller the skeleton rests (its bound bones still take their transforms).
    EnsureController();
    PrepareSkeleton();
    const Skeleton& sk = *skeleton;
    pose_ = rest_;
    for (int li = 0; li < layerCount(); ++li) {
        const LayerState& L = layers_[static_cast<size_t>(li)];
        const float layerWeight = li == 0 ? 1.0f : L.weight;
        if (layerWeight <= 0.0f || L.current < 0) continue;
        const std::vector<bool>* mask = layerMasks_[static_cast<size_t>(li)].empty() ? nullptr : &layerMasks_[static_cast<size_t>(li)];
        if (L.next < 0 && layerWeight >= 1.0f && !mask) {
            // A lone state at full weight over every bone replaces the pose where it has keys:
            // sampled in place, the same as sampling a copy and taking all of it.
            SampleState(li, L.current, L.time, pose_, pose_);
            continue;
        }
        const bool hasCur = SampleState(li, L.current, L.time, pose_, layerPose_);
        const bool hasNext = L.next >= 0 && SampleState(li, L.next, L.nextTime, pose_, nextPose_);
        const float fade = L.next >= 0 && L.fadeDuration > 0.0f ? std::clamp(L.fade / L.fadeDuration, 0.0f, 1.0f) : 0.0f;
        if (hasCur && hasNext) {
            layerPose_.BlendTowards(nextPose_, fade);
            pose_.BlendTowards(layerPose_, layerWeight, mask);
        } else if (hasCur) {
            // With a pose on only one side of the fade, the layer gives way to those below
            // instead: a quarter through at full weight the outgoing pose counts 0.75, and the
            // incoming one in the branch below would count 0.25.
            pose_.BlendTowards(layerPose_, layerWeight * (L.next >= 0 ? 1.0f - fade : 1.0f), mask);
        } else if (hasNext) {
            pose_.BlendTowards(nextPose_, layerWeight * fade, mask);
        }
    }
    // The IK solver reads and corrects model_, so the matrices must exist before the goals are
    // applied.
    pose_.ModelMatrices(sk, model_);
    ApplyIKGoals();
    poseDirty_ = false;
    // Bound bones have not been taken into account yet; FinishMatrices does that at the next read.
    matricesDirty_ = true;
}

// Pulls the four limbs towards their goals. It works on finished matrices, so every change to
// pose_ has to be carried into model_ as well.
void Animator::ApplyIKGoals() {
    // Most bodies have no goal set: skip the world-to-model matrices they would need.
    if (std::none_of(std::begin(goals_), std::end(goals_),
                     [](const Goal& g) { return g.positionWeight > 0.0f || g.rotationWeight > 0.0f; }))
        return;
    const Skeleton& sk = *skeleton;
    const Mat4 toModel = transform().localToWorldMatrix().InverseAffine();
    const Quat toModelRotation = transform().rotation().Inverse();
    for (int g = 0; g < 4; ++g) {
        const Goal& goal = goals_[g];
        const int upper = ikChains_[g][0], lower = ikChains_[g][1], end = ikChains_[g][2];
        // A skeleton missing any bone of the chain keeps its animated limb.
        if (upper < 0 || lower < 0 || end < 0) continue;
        if (goal.positionWeight > 0.0f) {
            const Vec3 target = toModel.MultiplyPoint(goal.position);
            // Elbows bend back and knees forward when a chain is straight.
            const Vec3 elbow = PositionOfMatrix(model_[static_cast<size_t>(lower)]);
            // The hint lies 0.3 from the middle joint along the model's Z axis, behind it for
            // goals 2 and 3 and ahead of it for 0 and 1.
            const Vec3 hint = elbow + (g >= 2 ? Vec3{0.0f, 0.0f, -0.3f} : Vec3{0.0f, 0.0f, 0.3f});
            SolveTwoBoneIK(sk, pose_, model_, upper, lower, end, target, hint, goal.positionWeight);
        }
        if (goal.rotationWeight > 0.0f) {
            const size_t e = static_cast<size_t>(end);
            const int parent = sk.bones[e].parent;
            // Read after the position has been solved, because that step turns the parent of the
            // end bone.
            const Quat parentRotation = parent >= 0 ? RotationOfMatrix(model_[static_cast<size_t>(parent)]) : Quat::Identity();
            // The goal goes from world to model space and then into the parent's space, since
            // pose_ stores rotations relative to the parent.
            const Quat wanted = parentRotation.Inverse() * (toModelRotation * goal.rotation);
            pose_.rotation[e] = Slerp(pose_.rotation[e], wanted.Normalized(), goal.rotationWeight);
            const Mat4 local = Mat4::TRS(pose_.position[e], pose_.rotation[e], pose_.scale[e]);
            model_[e] = parent >= 0 ? model_[static_cast<size_t>(parent)] * local : local;
            // Bones below the end bone hang on its new matrix. One pass upwards suffices because a
            // parent has a lower index than its children.
            for (int b = end + 1; b < sk.boneCount(); ++b)
                if (sk.IsUnder(b, end)) {
                    const size_t k = static_cast<size_t>(b);
                    model_[k] = model_[static_cast<size_t>(sk.bones[k].parent)] *
                                Mat4::TRS(pose_.position[k], pose_.rotation[k], pose_.scale[k]);
                }
        }
    }
}

// True for a Follow binding whose transform carries an enabled, non-kinematic RigidBody. The
// direction is then reversed: the bone takes the body's pose, and WriteFollowers leaves that
// transform alone.
bool Animator::PhysicsDriven(const BoundBone& b) const {
    if (b.mode != BoneBindMode::Follow) return false;
    const Transform* t = b.transform.Get();
    if (!t) return false;
    const RigidBody* body = t->gameObject().GetComponent<RigidBody>();
    return body && body->enabled() && !body->isKinematic;
}

// Places followers at their bones in world space, position and rotation only. It uses model_ as
// last evaluated, so Update calls it right after EvaluatePose. Bindings whose transform is gone
// are skipped.
void Animator::WriteFollowers() {
    if (bound_.empty() || model_.empty()) return;
    const Mat4& world = transform().localToWorldMatrix();
    for (const BoundBone& b : bound_) {
        Transform* t = b.transform.Get();
        if (!t || b.mode != BoneBindMode::Follow || PhysicsDriven(b)) continue;
        const Mat4 m = world * model_[static_cast<size_t>(b.bone)];
        t->SetPositionAndRotation(PositionOfMatrix(m), RotationOfMatrix(m));
    }
}

// Brings Override and physics-driven bones into model_. Without any of these the matrices from
// EvaluatePose stand, and the rebuild is skipped.
void Animator::FinishMatrices() {
    matricesDirty_ = false;
    if (bound_.empty()) return;
    const Skeleton& sk = *skeleton;
    bool changed = false;
    for (const BoundBone& b : bound_) {
        Transform* t = b.transform.Get();
        if (!t) continue;
        if (b.mode == BoneBindMode::Override) {
            // Only the rotation comes from the transform; the bone keeps its animated position and
            // scale.
            pose_.rotation[static_cast<size_t>(b.bone)] = t->localRotation();
            changed = true;
        } else if (PhysicsDriven(b)) {
            changed = true;
        }
    }
    if (!changed) return;
    // Parents first: a physics-driven bone takes its transform's world pose, the rest follow.
    const Mat4 toModel = transform().localToWorldMatrix().InverseAffine();
    for (int i = 0; i < sk.boneCount(); ++i) {
        const size_t k = static_cast<size_t>(i);
        const int p = sk.bones[k].parent;
        const Mat4 local = Mat4::TRS(pose_.position[k], pose_.rotation[k], pose_.scale[k]);
        model_[k] = p >= 0 ? model_[static_cast<size_t>(p)] * local : local;
        for (const BoundBone& b : bound_)
            if (b.bone == i && PhysicsDriven(b)) {
                const Transform* t = b.transform.Get();
                // The body gives a world position and rotation, so it is moved into model space
                // and takes its scale from the skeleton. Children later in the loop build on this
                // matrix and follow the body.
                model_[k] = toModel * Mat4::TRS(t->position(), t->rotation(), sk.bones[k].scale);
            }
    }
}

// Gives the model-space matrices, evaluating the pose only if it is stale or the skeleton was
// exchanged. The reference points to model_, whose contents change with the next evaluation.
// Without a skeleton it refers to a shared empty list.
const std::vector<Mat4>& Animator::BoneMatrices() {
    static const std::vector<Mat4> kNone;
    if (!skeleton) return kNone;
    if (poseDirty_ || preparedSkeleton_ != skeleton) EvaluatePose();
    // Bones that take a transform's pose take it whenever they are read, stepped or not.
    const bool overridden = std::any_of(bound_.begin(), bound_.end(), [](const BoundBone& b) { return b.mode == BoneBindMode::Override; });
    // An Override transform can move at any time without marking anything stale, so such a binding
    // forces the rebuild on every read.
    if (matricesDirty_ || overridden) FinishMatrices();
    return model_;
}

// An index outside the skeleton, including the -1 of FindBone, gives the object's own matrix, so
// whatever is attached sits at its origin.
Mat4 Animator::BoneWorldMatrix(int bone) {
    const std::vector<Mat4>& m = BoneMatrices();
    if (bone < 0 || bone >= static_cast<int>(m.size())) return transform().localToWorldMatrix();
    return transform().localToWorldMatrix() * m[static_cast<size_t>(bone)];
}

// Ties a transform to a bone in the given direction. A transform has one binding, so binding it
// again replaces its bone and mode, while several transforms may share a bone. An unknown bone is
// reported and changes nothing.
bool Animator::BindBone(std::string_view bone, Transform& t, BoneBindMode mode) {
    const int b = FindBone(bone);
    if (b < 0) {
        ReportOnce("Animator on '" + name() + "': bone '" + std::string(bone) + "' does not exist.");
        return false;
    }
    for (BoundBone& existing : bound_)
        if (existing.transform.Get() == &t) {
            existing.bone = b;
            existing.mode = mode;
            return true;
        }
    bound_.push_back({b, &t, mode});
    return true;
}

}  // namespace engine
