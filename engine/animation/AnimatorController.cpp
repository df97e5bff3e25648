/*
 * Builds an animation state machine as plain data and answers lookups on it while it plays. The
 * building methods store destination and parameter names unresolved, so states, transitions and
 * parameters can be declared in whatever order suits the caller. Names are turned into indices
 * later by linear searches, and Validate reports the ones that lead nowhere. Live parameter values
 * are not held here: EvaluateRootMotion reads them from the Animator it is given.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace engine {

// --- States ---

AnimatorTransition& AnimatorState::AddTransition(Name destinationState, float duration) {
    // The destination is not looked up here, so a transition may be added before its target state
    // exists. It starts without conditions or an exit time; the caller adds those on the returned
    // reference.
    AnimatorTransition t;
    t.destination = destinationState;
    t.duration = duration;
    transitions.push_back(t);
    return transitions.back();
}

// Events stay in the order of the calls; they are not sorted by time.
AnimatorState& AnimatorState::AddEvent(float time, Name function, float floatParameter) {
    events.push_back({time, function, floatParameter});
    return *this;
}

// Replaces any earlier table. Clearing the second parameter is what marks the table as 1D for
// EvaluateRootMotion.
AnimatorState& AnimatorState::SetBlend1D(Name parameter, std::vector<std::pair<float, RootMotion>> samples) {
    blendParameterX = parameter;
    blendParameterY = Name();
    // The clamping at both ends and the neighbour search in EvaluateRootMotion rely on ascending
    // x.
    std::sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    blend.clear();
    for (const auto& [x, motion] : samples) blend.push_back({x, 0.0f, motion});
    return *this;
}

// Samples keep the caller's order, since the 2D weighting does not depend on it. Both names must
// be set: with an empty parameterY the table would be read as 1D, which expects sorted samples.
AnimatorState& AnimatorState::SetBlend2D(Name parameterX, Name parameterY, std::vector<RootMotionSample> samples) {
    blendParameterX = parameterX;
    blendParameterY = parameterY;
    blend = std::move(samples);
    return *this;
}

AnimatorState& AnimatorState::SetClip(AnimationClipRef c) {
    clip = std::move(c);
    return *this;
}

// Same scheme as SetBlend1D, but for the clips that make the pose. The two tables have separate
// parameters, so setting one leaves the other alone.
AnimatorState& AnimatorState::SetMotions1D(Name parameter, std::vector<std::pair<float, AnimationClipRef>> clips) {
    motionParameterX = parameter;
    motionParameterY = Name();
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    motions.clear();
    // The list was passed by value, so its clip references can be moved out without touching the
    // caller's.
    for (auto& [x, c] : clips) motions.push_back({x, 0.0f, std::move(c)});
    return *this;
}

AnimatorState& AnimatorState::SetMotions2D(Name parameterX, Name parameterY, std::vector<ClipMotion> clips) {
    motionParameterX = parameterX;
    motionParameterY = parameterY;
    motions = std::move(clips);
    return *this;
}

namespace {
RootMotion Mix(const RootMotion& a, const RootMotion& b, float t) {
    return {a.velocity + (b.velocity - a.velocity) * t, a.angularVelocity + (b.angularVelocity - a.angularVelocity) * t};
}
}  // namespace

// The sources are tried from most to least specific: the function, then the blend table, then the
// fixed rootMotion. A table without a first parameter counts as no table.
RootMotion AnimatorState::EvaluateRootMotion(const Animator& animator) const {
    if (rootMotionFunction) return rootMotionFunction(animator);
    if (blend.empty() || blendParameterX.Empty()) return rootMotion;
    float x = animator.GetFloat(blendParameterX);
    if (blendParameterY.Empty()) {
        // 1D: samples are sorted by x; clamp outside the table.
        if (x <= blend.front().x) return blend.front().motion;
        if (x >= blend.back().x) return blend.back().motion;
        for (size_t i = 1; i < blend.size(); ++i)
            if (x <= blend[i].x) {
                float span = blend[i].x - blend[i - 1].x;
                // With samples at 0, 0.5 and 1 moving at 0, 2 and 5 m/s, x = 0.75 stops at i = 2:
                // span is 0.5, t is 0.5 and the speed is 3.5 m/s.
                float t = span > 0.0f ? (x - blend[i - 1].x) / span : 1.0f;
                return Mix(blend[i - 1].motion, blend[i].motion, t);
            }
        return blend.back().motion;
    }
    // 2D: inverse squared distance weights, exact on a sample.
    float y = animator.GetFloat(blendParameterY);
    RootMotion sum{};
    float total = 0.0f;
    for (const RootMotionSample& s : blend) {
        float d2 = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
        // Returning the sample itself also keeps the division below away from zero.
        if (d2 < 1e-8f) return s.motion;
        // Nearer samples dominate quickly: at distances 1 and 2 the weights are 1 and 0.25, so
        // after dividing by the total of 1.25 they count for 80% and 20%.
        float w = 1.0f / d2;
        sum.velocity += s.motion.velocity * w;
        sum.angularVelocity += s.motion.angularVelocity * w;
        total += w;
    }
    return {sum.velocity / total, sum.angularVelocity / total};
}

// --- Layers ---

AnimatorState& AnimatorLayer::AddState(Name name, float length, bool loop) {
    // For a name already present, the length and loop arguments are ignored.
    for (AnimatorState& s : states)
        if (s.name == name) return s;
    AnimatorState s;
    s.name = name;
    // Keeps the length above zero, as the state requires: zero or a negative value becomes one
    // second.
    s.length = length > 0.0f ? length : 1.0f;
    s.loop = loop;
    // The states are in a deque, so adding at the end leaves references to earlier states valid.
    states.push_back(std::move(s));
    return states.back();
}

AnimatorTransition& AnimatorLayer::AddAnyStateTransition(Name destinationState, float duration) {
    AnimatorTransition t;
    t.destination = destinationState;
    t.duration = duration;
    anyStateTransitions.push_back(t);
    return anyStateTransitions.back();
}

int AnimatorLayer::FindState(Name name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Turns the destination name into an index, remembering it in the transition's mutable field. A
// state renamed since then fails the name check and triggers a new search. An unknown destination
// stores -1, so it is searched for again on each call.
int AnimatorLayer::DestinationOf(const AnimatorTransition& t) const {
    // States are only added at the end, so the state found once stays the first of its name
    // while it keeps the name.
    const int cached = t.destinationIndex;
    if (cached >= 0 && static_cast<size_t>(cached) < states.size() && states[static_cast<size_t>(cached)].name == t.destination)
        return cached;
    return t.destinationIndex = FindState(t.destination);
}

// --- Controller ---

AnimatorController& AnimatorController::AddFloat(Name name, float defaultValue) {
    AnimatorParameter p;
    p.name = name;
    p.type = AnimatorParameterType::Float;
    p.defaultFloat = defaultValue;
    parameters_.push_back(p);
    return *this;
}

AnimatorController& AnimatorController::AddInt(Name name, int defaultValue) {
    AnimatorParameter p;
    p.name = name;
    p.type = AnimatorParameterType::Int;
    p.defaultInt = defaultValue;
    parameters_.push_back(p);
    return *this;
}

AnimatorController& AnimatorController::AddBool(Name name, bool defaultValue) {
    AnimatorParameter p;
    p.name = name;
    p.type = AnimatorParameterType::Bool;
    p.defaultBool = defaultValue;
    parameters_.push_back(p);
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(Name name) {
    AnimatorParameter p;
    p.name = name;
    p.type = AnimatorParameterType::Trigger;
    parameters_.push_back(p);
    return *this;
}

AnimatorLayer& AnimatorController::AddLayer(std::string name, float defaultWeight) {
    AnimatorLayer l;
    l.name = std::move(name);
    l.defaultWeight = defaultWeight;
    // A deque again, so a layer reference stays usable while more layers are added.
    layers_.push_back(std::move(l));
    return layers_.back();
}

// The first match wins. The Add methods do not check for duplicates, so a later parameter of the
// same name is never found here.
int AnimatorController::FindParameter(Name name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Collects every problem instead of stopping at the first, and changes no data.
std::vector<std::string> AnimatorController::Validate() const {
    std::vector<std::string> problems;
    // Shared by state and "any state" transitions; `from` is only the label used in the messages.
    // Destinations are looked up in the transition's own layer, so a state of that name in another
    // layer does not count.
    auto checkTransition = [&](const AnimatorLayer& layer, const std::string& from, const AnimatorTransition& t) {
        if (layer.FindState(t.destination) < 0)
            problems.push_back("Transition from '" + from + "' in layer '" + layer.name + "' goes to unknown state '" +
                               t.destination.Str() + "'.");
        for (const AnimatorCondition& c : t.conditions) {
            int p = FindParameter(c.parameter);
            if (p < 0) {
                problems.push_back("Transition from '" + from + "' in layer '" + layer.name +
                                   "' tests unknown parameter '" + c.parameter.Str() + "'.");
                // Without an index there is no type to check, so go on to the next condition.
                continue;
            }
            AnimatorParameterType type = parameters_[static_cast<size_t>(p)].type;
            bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            // If and IfNot need a bool or trigger, Equals and NotEqual an int, and the remaining
            // modes a float or int. Equals on a float parameter is therefore reported.
            bool ok = (c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot)
                          ? boolish
                          : (c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual)
                                ? type == AnimatorParameterType::Int
                                : (type == AnimatorParameterType::Float || type == AnimatorParameterType::Int);
            if (!ok)
                problems.push_back("Transition from '" + from + "' in layer '" + layer.name +
                                   "' tests parameter '" + c.parameter.Str() + "' with a condition of the wrong kind.");
        }
    };
    for (const AnimatorLayer& layer : layers_) {
        // An empty default state is valid, as it means the first state added.
        if (!layer.defaultState.Empty() && layer.FindState(layer.defaultState) < 0)
            problems.push_back("Layer '" + layer.name + "' starts in unknown state '" + layer.defaultState.Str() + "'.");
        for (const AnimatorTransition& t : layer.anyStateTransitions) checkTransition(layer, "Any State", t);
        for (const AnimatorState& s : layer.states) {
            for (const AnimatorTransition& t : s.transitions) checkTransition(layer, s.name.Str(), t);
            // An empty name means the feature is not used, so it is skipped. Only existence is
            // checked here, not the parameter's type.
            for (Name p : {s.speedParameter, s.blendParameterX, s.blendParameterY, s.motionParameterX, s.motionParameterY})
                if (!p.Empty() && FindParameter(p) < 0)
                    problems.push_back("State '" + s.name.Str() + "' reads unknown parameter '" + p.Str() + "'.");
        }
    }
    return problems;
}

}  // namespace engine
