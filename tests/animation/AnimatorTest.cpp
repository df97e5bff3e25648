// Animator: parameters, transitions, Play, behaviours, events, root motion, cross-fades, IK.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Drives animators through small scenes frame by frame and checks what their parameters, state
// changes, callbacks and root motion come to. The fixture gives a test one animator, "Hero", over
// a small controller; the test sets parameters, runs some frames and reads the state back. Helper
// behaviours and components record what they hear, in counters of their own or in g_calls, one
// global list that keeps the order of calls across objects. A parameter moves the state machine in
// a later frame, while Play shows in the state info at once, so the frames run between two steps
// matter. g_calls has to be cleared before a stretch whose calls are compared whole.
std::vector<std::string> g_calls;

// Counts its enter and exit calls; `label` is set through the controller's factory.
class CountingBehaviour : public StateMachineBehaviour {
public:
    std::string label = "?";
    int enters = 0, exits = 0;
    // Logs one string per call, such as "Hero:idle.enter:Idle@0": animator, label, state, then the
    // layer after the @. Tests compare these strings exactly, so a change of format breaks them.
    void OnStateEnter(Animator& a, const AnimatorStateInfo& info, int layer) override {
        ++enters;
        g_calls.push_back(a.name() + ":" + label + ".enter:" + info.name.Str() + "@" + std::to_string(layer));
    }
    // Leaves the layer off, unlike the enter line: "Hero:idle.exit:Idle".
    void OnStateExit(Animator& a, const AnimatorStateInfo& info, int) override {
        ++exits;
        g_calls.push_back(a.name() + ":" + label + ".exit:" + info.name.Str());
    }
};

// Receives animation events by name.
class Feet : public Component {
public:
    int steps = 0;
    float lastHit = 0;
    void Step() { ++steps; }
    // Keeps just the latest value; the event's own float parameter arrives here, 3.0 in the events
    // test.
    void Hit(float v) { lastHit = v; }
    GS_METHODS();
};
// Animation events find their receiver by these registered names, so an operation left out here
// could not be called by an event. The one without an argument is listed with GS_M, the one taking
// a float with GS_MF.
GS_DEFINE_METHODS(Feet, Component, GS_M(Feet, Step), GS_MF(Feet, Hit))

// Takes over root motion and records what it was offered.
class Motor : public Component {
public:
    Vec3 offered{};
    int calls = 0;
    // Sums the movement of the calls, so `offered` is the whole distance since the component was
    // added. It needs an Animator on the same object, as the result of GetComponent is used
    // unchecked.
    void OnAnimatorMove() override {
        ++calls;
        offered += GetComponent<Animator>()->deltaPosition();
    }
};

// Sets hand goals in the IK pass.
class Hands : public Component {
public:
    std::vector<int> layers;
    // Sets a position goal for the left hand and a rotation goal for the right, so a test can tell
    // that the two kinds of weight are kept apart.
    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        auto* a = GetComponent<Animator>();
        a->SetIKPosition(AvatarIKGoal::LeftHand, {1, 2, 3});
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.75f);
        a->SetIKRotation(AvatarIKGoal::RightHand, Quat::Euler(0, 90, 0));
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 2.0f);  // clamped to 1
    }
};

// Idle (loop 1 s) and Walk (loop 1 s, 2 m/s forward); Punch (0.5 s, once) after the "Melee"
// trigger, back to Idle at its end; "Speed" float; an upper-body layer at weight 0.
std::shared_ptr<AnimatorController> MakeController() {
    auto c = std::make_shared<AnimatorController>("Test");
    c->AddFloat("Forward").AddFloat("Speed", 1.0f).AddBool("Moving").AddInt("AttackNumber").AddTrigger("Melee");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    // The upper layer does not set this, which is why Hands hears of layer 0 alone.
    base.ikPass = true;
    // The first state added is the one the layer starts in. The references to idle, walk and punch
    // are used after further states are added, so AddState must leave earlier states where they
    // are.
    AnimatorState& idle = base.AddState("Idle", 1.0f, true);
    idle.AddBehaviour<CountingBehaviour>([](CountingBehaviour& b) { b.label = "idle"; });
    AnimatorState& walk = base.AddState("Walk", 1.0f, true);
    walk.rootMotion.velocity = {0, 0, 2};
    // Scales both playback and root motion. The parameter defaults to 1, so Walk runs at its
    // natural pace until a test changes it.
    walk.speedParameter = "Speed";
    AnimatorState& punch = base.AddState("Punch", 0.5f, false);
    punch.AddBehaviour<CountingBehaviour>([](CountingBehaviour& b) { b.label = "punch"; });
    idle.AddTransition("Punch", 0.0f).When(ConditionMode::If, "Melee");
    idle.AddTransition("Walk", 0.0f).When(ConditionMode::If, "Moving");
    walk.AddTransition("Idle", 0.0f).When(ConditionMode::IfNot, "Moving");
    // Exit time counts in lengths of the state: 1.0 of a 0.5 s punch is half a second after it
    // began.
    punch.AddTransition("Idle", 0.0f).AtExitTime(1.0f);
    // Can fire from whichever state plays, Walk included, which has no transition to Punch of its
    // own.
    base.AddAnyStateTransition("Punch", 0.0f).When(ConditionMode::Equals, "AttackNumber", 2);
    AnimatorLayer& upper = c->AddLayer("Upper", 0.0f);
    upper.AddState("Empty");
    return c;
}

// Counts the updates its state hears.
class UpdateCounter : public StateMachineBehaviour {
public:
    int updates = 0;
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
};

class AnimatorTest : public EngineTest {
protected:
    // Takes the controller as shared and const, so several animators can run from the same one;
    // the behaviour and distance tests rely on that.
    Animator* Spawn(const std::string& name, std::shared_ptr<const AnimatorController> controller) {
        SceneObject* o = scene().CreateObject(name);
        auto& a = o->AddComponent<Animator>();
        a.controller = std::move(controller);
        return &a;
    }
    // g_calls is global and outlives a fixture, so it is emptied before anything can log. The
    // scene has to exist before Spawn creates an object in it.
    void SetUp() override {
        g_calls.clear();
        MakeScene();
        controller_ = MakeController();
        anim_ = Spawn("Hero", controller_);
    }
    // Frames of 1/50 s.
    void Run(float seconds) { RunFor(seconds, 0.02f); }

    // Held as non-const so that a test can edit the controller while Hero is using it, as the
    // renaming test does.
    std::shared_ptr<AnimatorController> controller_;
    Animator* anim_ = nullptr;
};

TEST_F(AnimatorTest, ControllerDataIsSound) { EXPECT_TRUE(controller_->Validate().empty()); }

TEST_F(AnimatorTest, ValidateNamesBrokenTransitions) {
    AnimatorController c;
    c.AddFloat("F");
    AnimatorLayer& l = c.AddLayer("Base");
    // One transition with two faults: its target is missing, and it tests a float with If. With
    // the next line's unknown parameter that gives three messages from two transitions, the
    // target's complaint before the condition's. A transition from A to itself is not reported.
    l.AddState("A").AddTransition("Nowhere").When(ConditionMode::If, "F");
    l.AddState("A").AddTransition("A").When(ConditionMode::Greater, "Missing");
    EXPECT_EQ(c.Validate(), (std::vector<std::string>{
                                "Transition from 'A' in layer 'Base' goes to unknown state 'Nowhere'.",
                                "Transition from 'A' in layer 'Base' tests parameter 'F' with a condition of the wrong kind.",
                                "Transition from 'A' in layer 'Base' tests unknown parameter 'Missing'.",
                            }));
}

// No frame runs here: SetFloat itself moves the value, by the dt it is handed. The first call and
// the 50 in the loop make 1.02 s, about ten times the 0.1 s damping time, which is enough to come
// within 0.001 of the target.
TEST_F(AnimatorTest, DampedFloatSettlesOnTheTarget) {
    const float dt = 0.02f;
    anim_->SetFloat("Forward", 1.0f, 0.1f, dt);
    float first = anim_->GetFloat("Forward");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f);
    float last = first;
    for (int i = 0; i < 50; ++i) {
        anim_->SetFloat("Forward", 1.0f, 0.1f, dt);
        EXPECT_GE(anim_->GetFloat("Forward"), last) << "moves monotonically, no overshoot";
        last = anim_->GetFloat("Forward");
    }
    EXPECT_NEAR(last, 1.0f, 1e-3f);
    // Without damping the value is set at once.
    anim_->SetFloat("Forward", -0.5f);
    EXPECT_FLOAT_EQ(anim_->GetFloat("Forward"), -0.5f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByItsTransitionOrClearedByReset) {
    Run(0.1f);
    anim_->SetTrigger("Melee");
    EXPECT_TRUE(anim_->GetTrigger("Melee"));
    // One frame is enough because the transition has no fade: the trigger is read, used up and the
    // state switched in the same update.
    Run(0.02f);
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Punch"));
    EXPECT_FALSE(anim_->GetTrigger("Melee")) << "consumed by the transition";
    Run(0.6f);  // the punch ends and returns to Idle
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    anim_->SetTrigger("Melee");
    // No frame runs between setting and resetting, so the state machine never sees the trigger.
    anim_->ResetTrigger("Melee");
    Run(0.1f);
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, ConditionsOnBoolsAndIntsDriveTransitions) {
    anim_->SetBool("Moving", true);
    Run(0.04f);
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    // The condition is Equals 2, so 1 must leave Walk playing.
    anim_->SetInt("AttackNumber", 1);
    Run(0.04f);
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    anim_->SetInt("AttackNumber", 2);  // the any-state transition
    Run(0.02f);
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Punch"));
    // AttackNumber is still 2, so the any-state condition holds through these ten frames. They
    // also stay short of the punch's end at 0.5 s, so Punch is expected at the finish.
    Run(0.2f);
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Punch")) << "no restart of itself";
}

TEST_F(AnimatorTest, PlayDoesNotRestartTheStateAlreadyPlaying) {
    anim_->SetBool("Moving", true);  // keeps Walk from going back to Idle
    anim_->Play("Walk");
    // Read before any frame has run: Play changes the reported state immediately.
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    Run(0.5f);
    float t = anim_->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // Half a second of a 1 s state at speed 1. The tolerance of 0.03 allows for one frame of 0.02
    // s either way.
    EXPECT_NEAR(t, 0.5f, 0.03f);
    anim_->Play("Walk");
    EXPECT_FLOAT_EQ(anim_->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    anim_->SetBool("Moving", false);
    // Here the state differs from the one playing, so its time starts at exactly 0; no frame runs
    // before it is read.
    anim_->Play("Idle", 0);
    AnimatorStateInfo info = anim_->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_TRUE(info.loop);
    EXPECT_TRUE(anim_->HasState(0, "Punch"));
    // State names are looked up within one layer, and layer 1 holds just "Empty".
    EXPECT_FALSE(anim_->HasState(1, "Punch"));
}

TEST_F(AnimatorTest, UnknownNamesLogOneErrorEachAndAreIgnored) {
    testing_support::ExpectErrorLine("Animator on 'Hero': parameter 'Forward' is a float, not a bool.");
    testing_support::ExpectErrorLine("Animator on 'Hero': parameter 'Nope' does not exist.");
    testing_support::ExpectErrorLine("Animator on 'Hero': state 'Fly' could not be found.");
    // From here six calls misuse three names: two writes and a read of "Nope", two plays of "Fly",
    // and one write of the wrong type. Three errors are expected in all, since a repeated mistake
    // is logged once.
    anim_->SetFloat("Nope", 1.0f);
    anim_->SetFloat("Nope", 2.0f);
    // Reading an unknown float gives 0, although two values were written to that name.
    EXPECT_FLOAT_EQ(anim_->GetFloat("Nope"), 0.0f);
    anim_->Play("Fly");
    anim_->Play("Fly");
    anim_->SetBool("Forward", true);  // a float, not a bool
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(log_.Count(LogLevel::Error, "Animator on 'Hero': parameter 'Nope' does not exist."), 1);
    EXPECT_EQ(log_.Count(LogLevel::Error, "Animator on 'Hero': state 'Fly' could not be found."), 1);
    EXPECT_EQ(log_.Count(LogLevel::Error, "Animator on 'Hero': parameter 'Forward' is a float, not a bool."), 1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 3);
}

TEST_F(AnimatorTest, StateBehavioursHearEnterAndExitOncePerVisitPerAnimator) {
    Animator* other = Spawn("Other", controller_);
    // Two frames, yet one enter per animator: staying in a state does not enter it again.
    Run(0.04f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hero:idle.enter:Idle@0", "Other:idle.enter:Idle@0"}));
    g_calls.clear();
    anim_->SetTrigger("Melee");
    // The punch starts in the first of these frames and lasts 0.5 s, so 0.3 s shows its start
    // without its end. The exit of the old state comes before the enter of the new one.
    Run(0.3f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hero:idle.exit:Idle", "Hero:punch.enter:Punch@0"}));
    g_calls.clear();
    // Brings the total since the trigger to 0.7 s, past the punch's end, so the return to Idle is
    // heard.
    Run(0.4f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hero:punch.exit:Punch", "Hero:idle.enter:Idle@0"}));
    // Each animator has its own instances, configured by the factory.
    auto* mine = anim_->GetBehaviour<CountingBehaviour>();
    auto* theirs = other->GetBehaviour<CountingBehaviour>();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(mine, theirs);
    // Idle and Punch both carry a CountingBehaviour; the lookup by type gives Idle's, from the
    // state added first.
    EXPECT_EQ(mine->label, "idle");
    // Entered at the start and again after the punch, left once for it. Other never got the
    // trigger, so its counts stay at 1 and 0.
    EXPECT_EQ(mine->enters, 2);
    EXPECT_EQ(mine->exits, 1);
    EXPECT_EQ(theirs->enters, 1);
    EXPECT_EQ(theirs->exits, 0);
    // Play reaches the behaviours in the next animation update.
    g_calls.clear();
    anim_->Play("Punch");
    EXPECT_TRUE(g_calls.empty());
    Run(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hero:idle.exit:Idle", "Hero:punch.enter:Punch@0"}));
}

TEST_F(AnimatorTest, EventsCallOperationsByNameEveryLoop) {
    testing_support::ExpectErrorLine("Animator on 'Runner': animation event 'Missing' of state 'Run' has no receiver.");
    auto c = std::make_shared<AnimatorController>();
    AnimatorLayer& base = c->AddLayer("Base");
    // The events are added out of time order, 0.25, 0.75, then 0.5. Two loops in 2 s with two
    // steps each make the four steps expected below.
    base.AddState("Run", 1.0f, true).AddEvent(0.25f, "Step").AddEvent(0.75f, "Step").AddEvent(0.5f, "Hit", 3.0f);
    // AddState with a name the layer already has returns that state, so this adds a fourth event
    // to the looping Run. Its time passes at 0.9 s and 1.9 s, but the missing receiver is logged
    // once.
    base.AddState("Run").AddEvent(0.9f, "Missing");
    Animator* a = Spawn("Runner", c);
    auto& feet = a->gameObject().AddComponent<Feet>();
    Run(2.0f);
    EXPECT_EQ(feet.steps, 4);
    EXPECT_FLOAT_EQ(feet.lastHit, 3.0f);
    EXPECT_EQ(log_.Count(LogLevel::Error, "Animator on 'Runner': animation event 'Missing' of state 'Run' has no receiver."),
              1);
}

TEST_F(AnimatorTest, RootMotionMovesTheTransformOrGoesToOnAnimatorMove) {
    anim_->applyRootMotion = true;
    anim_->SetBool("Moving", true);
    anim_->Play("Walk");
    // Walk's motion is +Z in the object's own space; a yaw of 90 degrees turns it to +X in the
    // world. One second at 2 m/s then gives x = 2 and leaves z near 0.
    anim_->transform().SetRotation(Quat::Euler(0, 90, 0));  // walking along +X
    Run(1.0f);
    EXPECT_NEAR(anim_->transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(anim_->transform().position().z, 0.0f, 1e-3f);
    EXPECT_NEAR(anim_->velocity().x, 2.0f, 1e-3f);
    // The speed parameter scales playback and motion.
    anim_->SetFloat("Speed", 2.0f);
    // Speed 2 doubles 2 m/s to 4 m/s, so half a second adds 2 m to the 2 already walked.
    Run(0.5f);
    EXPECT_NEAR(anim_->transform().position().x, 4.0f, 0.1f);

    // A component that handles root motion gets it instead.
    auto& motor = anim_->gameObject().AddComponent<Motor>();
    Vec3 before = anim_->transform().position();
    // 25 frames at 4 m/s, as Speed is still 2: the motor is offered about 2 m. The position is
    // compared exactly, because the animator must not move the transform at all once a component
    // handles the motion.
    Run(0.5f);
    EXPECT_EQ(anim_->transform().position(), before);
    EXPECT_GT(motor.calls, 20);
    EXPECT_NEAR(motor.offered.x, 2.0f, 0.1f);
}

TEST_F(AnimatorTest, BlendTablesGiveRootMotionFromParameters) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Forward").AddFloat("Turn");
    AnimatorLayer& base = c->AddLayer("Base");
    // Each entry is a parameter value with a velocity and a turn rate. Between entries the motion
    // is mixed in proportion: 0.25 lies halfway between 0 and 2 m/s and gives 1, 0.75 halfway
    // between 2 and 5 gives 3.5. Past the last entry it holds, so 2 still gives 5.
    base.AddState("Grounded").SetBlend1D("Forward", {{0.0f, {}}, {0.5f, {{0, 0, 2}, {}}}, {1.0f, {{0, 0, 5}, {}}}});
    // Points in the Forward/Turn plane, each with its motion. Forward 0 and Turn 1 fall exactly on
    // the third, a pure turn of 90 degrees a second about Y.
    base.AddState("Turning").SetBlend2D("Forward", "Turn",
                                        {{0, 0, {}}, {1, 0, {{0, 0, 5}, {}}}, {0, 1, {{}, {0, 90, 0}}}});
    Animator* a = Spawn("Blend", c);
    struct Case {
        float forward;
        float speed;
    };
    for (Case k : {Case{0, 0}, Case{0.25f, 1}, Case{0.5f, 2}, Case{0.75f, 3.5f}, Case{1, 5}, Case{2, 5}}) {
        a->SetFloat("Forward", k.forward);
        Run(0.02f);
        // Velocity is reported although applyRootMotion has not been switched on yet; that flag
        // decides whether the transform moves.
        EXPECT_NEAR(a->velocity().z, k.speed, 1e-3f) << "Forward " << k.forward;
    }
    a->Play("Turning");
    // The loop left Forward at 2, which would mix running into the turn.
    a->SetFloat("Forward", 0);
    a->SetFloat("Turn", 1);
    a->applyRootMotion = true;
    Run(1.0f);
    EXPECT_NEAR(a->transform().eulerAngles().y, 90.0f, 2.0f);
}

TEST_F(AnimatorTest, CrossFadePlaysTwoClipsUntilItEnds) {
    Run(0.1f);
    EXPECT_EQ(anim_->PlayingClipCount(0), 1);
    // Without Moving, Walk's own transition would lead back to Idle once Walk is playing.
    anim_->SetBool("Moving", true);
    anim_->CrossFade("Walk", 0.5f);
    Run(0.1f);
    EXPECT_EQ(anim_->PlayingClipCount(0), 2);
    EXPECT_TRUE(anim_->IsInTransition(0));
    // During a fade the state being left stays the current one and the target is the next; they
    // change over when the fade ends.
    EXPECT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(anim_->GetNextAnimatorStateInfo(0).IsName("Walk"));
    anim_->CrossFade("Walk", 0.5f);  // already fading there: no restart
    Run(0.5f);
    EXPECT_EQ(anim_->PlayingClipCount(0), 1);
    EXPECT_FALSE(anim_->IsInTransition(0));
    AnimatorStateInfo info = anim_->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
    // Walk's time runs from the start of the fade: 0.1 s before the second CrossFade and 0.5 s
    // after it make 0.6. A restarted fade would show about 0.5, outside the tolerance.
    EXPECT_NEAR(info.normalizedTime, 0.6f, 0.03f);
}

TEST_F(AnimatorTest, LayerWeightsAndIkGoals) {
    EXPECT_EQ(anim_->layerCount(), 2);
    EXPECT_EQ(anim_->GetLayerIndex("Upper"), 1);
    EXPECT_FLOAT_EQ(anim_->GetLayerWeight(1), 0.0f);
    anim_->SetLayerWeight(1, 0.6f);
    EXPECT_FLOAT_EQ(anim_->GetLayerWeight(1), 0.6f);
    anim_->SetLayerWeight(0, 0.2f);
    EXPECT_FLOAT_EQ(anim_->GetLayerWeight(0), 1.0f) << "the base layer always plays fully";

    auto& hands = anim_->gameObject().AddComponent<Hands>();
    Run(0.04f);
    // Two frames, so layer 0 is heard twice; the upper layer has no IK pass and adds nothing.
    EXPECT_EQ(hands.layers, (std::vector<int>{0, 0})) << "only layers with an IK pass";
    EXPECT_EQ(anim_->GetIKPosition(AvatarIKGoal::LeftHand), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(anim_->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.75f);
    EXPECT_LT(Angle(anim_->GetIKRotation(AvatarIKGoal::RightHand), Quat::Euler(0, 90, 0)), 1e-3f);
    // Hands asked for 2. The position weight of the same hand was never set and stays 0, so the
    // two weights are independent.
    EXPECT_FLOAT_EQ(anim_->GetIKRotationWeight(AvatarIKGoal::RightHand), 1.0f);
    EXPECT_FLOAT_EQ(anim_->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
}

// Notes the frame phase an event arrives in.
class PhaseLog : public Component {
public:
    void Update() override { g_calls.push_back("Update"); }
    void LateUpdate() override { g_calls.push_back("LateUpdate"); }
    void Beat() { g_calls.push_back("Beat"); }
    GS_METHODS();
};
GS_DEFINE_METHODS(PhaseLog, Component, GS_M(PhaseLog, Beat))

TEST_F(AnimatorTest, AnimationRunsBetweenUpdateAndLateUpdateAndFollowsTimeScale) {
    auto c = std::make_shared<AnimatorController>();
    // The event sits at the very start of a 0.1 s loop, so five frames of 0.02 s bring it round
    // again.
    c->AddLayer("Base").AddState("Loop", 0.1f, true).AddEvent(0.0f, "Beat");
    Animator* a = Spawn("Beats", c);
    a->gameObject().AddComponent<PhaseLog>();
    Frames(1, 0.02f);
    // Drops the first frame's entries, among them Hero's own enter call, as Hero lives in this
    // scene too and its Idle behaviour writes to the same list.
    g_calls.clear();
    Frames(5, 0.02f);  // 0.1 s: the event at time 0 comes round once more
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Update", "LateUpdate", "Update", "LateUpdate", "Update", "LateUpdate",
                                                 "Update", "LateUpdate", "Update", "Beat", "LateUpdate"}));
    // Paused time stops scaled animators, not unscaled ones.
    Time::SetTimeScale(0.0f);
    float t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    Frames(5, 0.02f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    // With the time scale still 0, five frames of 0.02 s are one whole loop of 0.1 s.
    // normalizedTime keeps counting past 1 rather than wrapping, so it can be compared with t
    // directly.
    a->unscaledTime = true;
    Frames(5, 0.02f);
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t + 0.5f);
    // The time scale is global, so it is put back for whatever runs next.
    Time::SetTimeScale(1.0f);
}

TEST_F(AnimatorTest, TransitionsFollowStateNamesWhenTheControllerChanges) {
    // Transitions remember where their state was found; a state renamed after that is not the
    // one they go to any more, the state that now has the name is.
    anim_->SetBool("Moving", true);
    // Going to Walk and back uses both transitions once, so they have already found their target
    // states before the names change.
    Run(0.04f);
    ASSERT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    anim_->SetBool("Moving", false);
    Run(0.04f);
    ASSERT_TRUE(anim_->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    AnimatorLayer& base = controller_->layers()[0];
    // Taken before the renaming, since afterwards no state is called "Punch". The old Walk is
    // renamed first so that two states never share the name.
    const int punch = base.FindState("Punch");
    base.states[static_cast<size_t>(base.FindState("Walk"))].name = "Stroll";
    base.states[static_cast<size_t>(punch)].name = "Walk";
    anim_->SetBool("Moving", true);
    // Short of the 0.5 s after which the former Punch leaves for Idle, so the state is still there
    // to be read.
    Run(0.04f);
    const AnimatorStateInfo now = anim_->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(now.IsName("Walk"));
    EXPECT_EQ(now.stateIndex, punch);
}

}  // namespace

TEST_F(AnimatorTest, FarFromTheCameraACrowdsAnimatorAdvancesLessOftenByTheTimeItMissed) {
    // A 1 s loop with steps at a quarter and three quarters, two seconds at 60 frames a second
    // (the physics step in between), the camera at the origin looking down +z.
    SceneObject* eye = scene().CreateObject("Eye");
    eye->AddComponent<Camera>();
    auto c = std::make_shared<AnimatorController>();
    c->AddLayer("Base").AddState("Run", 1.0f, true).AddEvent(0.25f, "Step").AddEvent(0.75f, "Step");
    // Returns the existing Run and adds the counter to it; each of the four animators gets an
    // instance of its own.
    c->layers()[0].AddState("Run").AddBehaviour<UpdateCounter>();
    struct Case {
        const char* what;
        float distance;
        bool byDistance;
        int every;  // frames between updates
    } const cases[] = {
        {"near, asks for it", 5.0f, true, 1},
        {"middle distance, asks for it", 20.0f, true, 2},
        {"far, asks for it", 50.0f, true, 4},
        {"far, does not ask", 50.0f, false, 1},
    };
    std::vector<Animator*> animators;
    for (const Case& k : cases) {
        Animator* a = Spawn(k.what, c);
        // The camera is at the origin looking along +z, so z alone is the distance.
        a->transform().SetPosition({0, 0, k.distance});
        a->updateRateByDistance = k.byDistance;
        a->gameObject().AddComponent<Feet>();
        animators.push_back(a);
    }
    constexpr int kFrames = 120;
    // At 60 frames a second this is 2 s, two loops: four steps for each animator, however seldom
    // it updates.
    Frames(kFrames);
    for (size_t i = 0; i < animators.size(); ++i) {
        const Case& k = cases[i];
        Animator* a = animators[i];
        auto* counter = a->GetBehaviour<UpdateCounter>();
        ASSERT_NE(counter, nullptr);
        // An animator updating every fourth frame should count about 30 of the 120. The margin of
        // 2 leaves room for where its turn falls at the start and the end.
        EXPECT_NEAR(counter->updates, kFrames / k.every, 2) << k.what;
        // Behind by at most the frames it waits, never ahead, and every step heard once.
        const float t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
        EXPECT_LE(t, 2.0f + 1e-4f) << k.what;
        // For every = 4 the lag may reach 4/60 s, so t is at least about 1.933. That is beyond the
        // last step at 1.75, which is why all four steps are due even for the slowest animator.
        EXPECT_GE(t, 2.0f - static_cast<float>(k.every) / 60.0f - 1e-4f) << k.what;
        EXPECT_EQ(a->GetComponent<Feet>()->steps, 4) << k.what;
    }
    // Brought near, the far one advances every frame again.
    Animator* far = animators[2];
    far->transform().SetPosition({0, 0, 3});
    auto* counter = far->GetBehaviour<UpdateCounter>();
    // The animator may still be in the middle of a wait of up to four frames, so these are run
    // before the count begins.
    Frames(4);
    const int before = counter->updates;
    Frames(10);
    EXPECT_EQ(counter->updates - before, 10);
}
