// StateMachineBehaviour: game code attached to an animator state. Each Animator gets its own
// instance per state (made by the controller's factory), so instances may keep per-animator
// fields. Calls arrive in the animation phase: enter when the state starts playing (the start
// of a cross-fade into it, or Play), exit when it stops (the end of a cross-fade out of it, or
// Play of another state).
#pragma once

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    // Every animation update while the state plays.
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
};

}  // namespace engine
