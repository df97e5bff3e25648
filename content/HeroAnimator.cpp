/*
 * Builds the hero's animator controller in code and shares the finished result, one per model plus
 * one without clips. Build declares the parameters, then adds the layers in the order their index
 * constants expect; AddClips comes last because it finds layers by index and states by name. The
 * states carry timing, transitions and root motion by themselves, so the controller also works
 * without a model. All layers run side by side on the same parameters: the base layer moves the
 * body, the others lay poses over it or time the footsteps.
 */
#include "content/HeroAnimator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/animation/Animator.h"
#include "hero/AnimationBahaviour.h"

namespace content {

using namespace engine;

namespace {

constexpr float kCrouchWalkSpeed = 1.0f;
constexpr float kCrouchRunSpeed = 1.8f;
constexpr float kStrafeSpeed = 2.0f;
constexpr float kStrafeBackSpeed = 1.5f;
constexpr float kQuickFade = 0.1f;
// Share of the stride lost when turning right round.
constexpr float kTurnSlowdown = 0.3f;
// A "Forward" above this counts as walking for the footsteps, above kRunFrom as running.
constexpr float kStepFrom = 0.1f;
constexpr float kRunFrom = 0.75f;

RootMotion Ahead(float speed) { return {{0.0f, 0.0f, speed}, {}}; }

// Stride speed by "Forward": still when not pushed forward (pulling back turns the hero on the
// spot), walking at 0.5, running at 1; sharp turns ("Turn" toward ±π) shorten the stride.
float GroundedSpeed(float forward, float turn) {
    // Two straight pieces that meet at the walking speed: 0.25 gives 1 m/s, 0.5 gives 2 and 0.75
    // gives 3.5. The first branch also keeps negative values out of the interpolation.
    float speed = forward <= 0.0f  ? 0.0f
                  : forward <= 0.5f ? math::LerpUnclamped(0.0f, kHeroWalkSpeed, forward / 0.5f)
                                    : math::Lerp(kHeroWalkSpeed, kHeroRunSpeed, (forward - 0.5f) / 0.5f);
    // The turn counts by size only and is capped at π, so at least 0.7 of the speed remains; a run
    // at 5 m/s with a turn of π/2 becomes 4.25.
    return speed * (1.0f - kTurnSlowdown * std::min(std::fabs(turn), kPi) / kPi);
}

void BuildGroundedBlend(AnimatorState& grounded) {
    grounded.blendParameterX = "Turn";
    grounded.blendParameterY = "Forward";
    // Reads the parameters from the animator it is handed and captures nothing, so one shared
    // controller can serve several heroes at different speeds.
    grounded.rootMotionFunction = [](const Animator& a) {
        return Ahead(GroundedSpeed(a.GetFloat("Forward"), a.GetFloat("Turn")));
    };
}

void BuildBaseLayer(AnimatorController& c) {
    AnimatorLayer& base = c.AddLayer("Base Layer");
    base.ikPass = true;  // hand IK while aiming

    AnimatorState& grounded = base.AddState("Grounded", 1.0f, true);
    BuildGroundedBlend(grounded);
    grounded.lengthFromMotions = true;
    AnimatorState& airborne = base.AddState("Airborne", 1.0f, true);
    AnimatorState& crouching = base.AddState("Crouching", 1.2f, true);
    crouching.SetBlend1D("Forward", {{0.0f, {}}, {0.5f, Ahead(kCrouchWalkSpeed)}, {1.0f, Ahead(kCrouchRunSpeed)}});
    AnimatorState& strafe = base.AddState("Strafe", 1.0f, true);
    strafe.SetBlend2D("StrafeTurn", "StrafeForward",
                      {{0.0f, 0.0f, {}},
                       {0.0f, 1.0f, Ahead(kStrafeSpeed)},
                       {0.0f, -1.0f, Ahead(-kStrafeBackSpeed)},
                       {1.0f, 0.0f, {{kStrafeSpeed, 0.0f, 0.0f}, {}}},
                       {-1.0f, 0.0f, {{-kStrafeSpeed, 0.0f, 0.0f}, {}}}});

    // Melee chain: a press during the first two strikes chains the next one.
    AnimatorState& melee1 = base.AddState("Melee1", 0.6f, false);
    AnimatorState& melee2 = base.AddState("Melee2", 0.6f, false);
    AnimatorState& melee3 = base.AddState("Melee3", 0.8f, false);
    melee1.AddBehaviour<game::AnimationBahaviour>();
    melee2.AddBehaviour<game::AnimationBahaviour>();
    melee3.AddBehaviour<game::AnimationBahaviour>([](game::AnimationBahaviour& b) { b.islast = true; });

    // Crouching, strafing, the wall walk and the first strike start only from Grounded, so going
    // from one to another passes through it.
    grounded.AddTransition("Airborne", kQuickFade).When(ConditionMode::IfNot, "OnGround");
    grounded.AddTransition("Crouching", kQuickFade).When(ConditionMode::If, "Crouch");
    grounded.AddTransition("Strafe", kQuickFade).When(ConditionMode::If, "Aim");
    grounded.AddTransition("Melee1", kQuickFade).When(ConditionMode::If, "Melee");
    airborne.AddTransition("Grounded", kQuickFade).When(ConditionMode::If, "OnGround");
    crouching.AddTransition("Grounded", kQuickFade).When(ConditionMode::IfNot, "Crouch");
    crouching.AddTransition("Airborne", kQuickFade).When(ConditionMode::IfNot, "OnGround");
    strafe.AddTransition("Grounded", kQuickFade).When(ConditionMode::IfNot, "Aim");
    strafe.AddTransition("Airborne", kQuickFade).When(ConditionMode::IfNot, "OnGround");

    // Up a walkable wall: the grounded blend's speeds, the wall walk's stride at its pace.
    AnimatorState& wallWalk = base.AddState("WallWalk", 1.0f, true);
    BuildGroundedBlend(wallWalk);
    wallWalk.speed = kHeroWallWalkPace;
    wallWalk.speedParameter = "Forward";
    wallWalk.lengthFromMotions = true;
    // A state's speed scales its root motion too; the pace is the stride's alone.
    wallWalk.rootMotionFunction = [](const Animator& a) {
        // The state's speed multiplies the result again, so the wanted speed is divided by it
        // here. At a full stick without turning, 5 / 2.5 gives 2, and 2 × 2.5 is 5 again; at half
        // stick 2 / 1.25 gives 1.6.
        const float forward = a.GetFloat("Forward"), pace = kHeroWallWalkPace * forward;
        // With the stick at rest or pulled back the pace is zero or negative; standing still
        // avoids the division.
        return pace > kEpsilon ? Ahead(GroundedSpeed(forward, a.GetFloat("Turn")) / pace) : RootMotion{};
    };
    grounded.AddTransition("WallWalk", kQuickFade).When(ConditionMode::If, "WallWalk");
    // Apart from death, only clearing WallWalk ends this state: losing OnGround on the wall does
    // not lead to Airborne. A hero who lets go in the air reaches Grounded first and falls from
    // there.
    wallWalk.AddTransition("Grounded", kQuickFade).When(ConditionMode::IfNot, "WallWalk");

    // Down for good once the health is gone: no way out, no root motion.
    base.AddState("Death", 1.5f, false);
    base.AddAnyStateTransition("Death", 0.15f).When(ConditionMode::If, "Dead");

    // Exit times are shares of the strike: at 0.6 s long, a press takes effect from 0.3 s on, and
    // without one the hero is released at 0.57 s. Melee is a trigger, so an earlier press waits.
    melee1.AddTransition("Melee2", kQuickFade).When(ConditionMode::If, "Melee").AtExitTime(0.5f);
    melee1.AddTransition("Grounded", kQuickFade).AtExitTime(0.95f);
    melee2.AddTransition("Melee3", kQuickFade).When(ConditionMode::If, "Melee").AtExitTime(0.5f);
    melee2.AddTransition("Grounded", kQuickFade).AtExitTime(0.95f);
    // The last strike leaves at once, so its exit (which drops a buffered press) comes before
    // the grounded state can see the press.
    melee3.AddTransition("Grounded", 0.0f).AtExitTime(1.0f);
}

// A layer of two states switched by a bool.
void BoolLayer(AnimatorController& c, const char* layer, float weight, const char* off, const char* on,
               const char* parameter, float onLength) {
    AnimatorLayer& l = c.AddLayer(layer, weight);
    AnimatorState& a = l.AddState(off, 1.0f, true);
    // Must stay the last state added: Build reaches it through states.back() to tie the wall run's
    // speed to a parameter.
    AnimatorState& b = l.AddState(on, onLength, true);
    a.AddTransition(on, kQuickFade).When(ConditionMode::If, parameter);
    b.AddTransition(off, kQuickFade).When(ConditionMode::IfNot, parameter);
}

void BuildFootstepLayer(AnimatorController& c) {
    AnimatorLayer& l = c.AddLayer("Footsteps");
    AnimatorState& still = l.AddState("Still", 1.0f, true);
    AnimatorState& walk = l.AddState("Walk", 1.0f, true);
    AnimatorState& run = l.AddState("Run", 0.66f, true);
    walk.AddEvent(0.25f, "RightFoot").AddEvent(0.75f, "LeftFoot");
    // Times are in seconds within the 0.66 s loop: the feet fall 0.33 s apart, half a cycle, as
    // the walk's fall 0.5 s apart in its 1 s.
    run.AddEvent(0.15f, "RightFoot").AddEvent(0.48f, "LeftFoot");
    // Conditions on one transition must all hold; the two separate ways from Walk to Still below
    // mean either one is enough. At exactly 0.1 neither comparison is true and the state stays.
    still.AddTransition("Walk", 0.0f).When(ConditionMode::Greater, "Forward", kStepFrom).When(ConditionMode::If, "OnGround");
    walk.AddTransition("Still", 0.0f).When(ConditionMode::Less, "Forward", kStepFrom);
    walk.AddTransition("Still", 0.0f).When(ConditionMode::IfNot, "OnGround");
    walk.AddTransition("Run", 0.0f).When(ConditionMode::Greater, "Forward", kRunFrom);
    run.AddTransition("Walk", 0.0f).When(ConditionMode::Less, "Forward", kRunFrom);
    run.AddTransition("Still", 0.0f).When(ConditionMode::IfNot, "OnGround");
}

// Puts the model's clips on the controller's states.
void AddClips(AnimatorController& c, const ModelAsset& m) {
    auto clip = [&](const char* name) { return m.FindClip(name); };
    AnimatorLayer& base = c.layers()[kHeroBaseLayer];
    base.AddState("Grounded").SetMotions1D("Forward", {{0.0f, clip("Idle")}, {0.5f, clip("Walk")}, {1.0f, clip("Run")}});
    base.AddState("Airborne").SetMotions1D("Jump", {{-1.0f, clip("Fall")}, {1.0f, clip("Jump")}});
    // There is no separate crouched run: the walking clip is the last point, while the root motion
    // goes on rising to 1.8 m/s.
    base.AddState("Crouching").SetMotions1D("Forward", {{0.0f, clip("Crouch")}, {0.5f, clip("CrouchWalk")}});
    base.AddState("Strafe").SetMotions2D("StrafeTurn", "StrafeForward",
                                         {{0, 0, clip("Aim")},
                                          {0, 1, clip("StrafeForward")},
                                          {0, -1, clip("StrafeBack")},
                                          {1, 0, clip("StrafeRight")},
                                          {-1, 0, clip("StrafeLeft")}});
    base.AddState("WallWalk").SetMotions1D("Forward", {{0.0f, clip("Idle")}, {0.5f, clip("WallWalk")}});
    base.AddState("Death").SetClip(clip("Death"));
    base.AddState("Melee1").SetClip(clip("Punch1"));
    base.AddState("Melee2").SetClip(clip("Punch2"));
    base.AddState("Melee3").SetClip(clip("Punch3"));
    // Every motion of a blend needs its clip; a model without one keeps the rest pose there.
    for (AnimatorState& st : base.states)
        if (std::any_of(st.motions.begin(), st.motions.end(), [](const ClipMotion& mo) { return !mo.clip; }))
            st.motions.clear();
    AnimatorLayer& aim = c.layers()[kHeroAimLayer];
    aim.boneMask = {"Chest"};
    aim.AddState("AimPose").SetClip(clip("Aim"));
    AnimatorLayer& shoot = c.layers()[kHeroShootLayer];
    shoot.boneMask = {"UpperArm.L", "UpperArm.R"};
    shoot.AddState("Fire").SetClip(clip("Shoot"));
    AnimatorState& wall = c.layers()[kHeroWallRunLayer].AddState("WallRun");
    // The sweep above covers the base layer only, so this blend checks its two clips itself and
    // gets no motions if either is missing.
    if (clip("WallCling") && clip("WallRun")) wall.SetMotions1D("WallSpeed", {{0.0f, clip("WallCling")}, {1.0f, clip("WallRun")}});
    AnimatorLayer& landing = c.layers()[kHeroLandingLayer];
    landing.boneMask = {"Hips"};
    landing.AddState("Land").SetClip(clip("Land"));
    c.layers()[kHeroSwingLayer].AddState("Swing").SetClip(clip("Swing"));
    AnimatorLayer& hit = c.layers()[kHeroHitLayer];
    hit.boneMask = {"Spine"};
    hit.AddState("Hit").SetClip(clip("Hit"));
    // The strides' own footfalls sound the steps; the footstep layer stays silent then.
    const AnimationClipRef walk = clip("Walk"), run = clip("Run");
    // Both strides must bring events, because clearing empties the whole layer: with footfalls on
    // the walk alone, running would lose its steps.
    if (walk && run && !walk->events.empty() && !run->events.empty())
        for (AnimatorState& st : c.layers()[kHeroFootstepLayer].states) st.events.clear();
}

std::shared_ptr<const AnimatorController> Build(const ModelAsset* model = nullptr) {
    auto c = std::make_shared<AnimatorController>("HeroRobot");
    c->AddFloat("Forward").AddFloat("Turn").AddBool("Crouch").AddBool("OnGround").AddFloat("Jump").AddFloat("JumpLeg");
    c->AddFloat("StrafeForward").AddFloat("StrafeTurn").AddTrigger("Melee").AddTrigger("Ground");
    c->AddBool("WallRun").AddFloat("WallSpeed");
    c->AddBool("Aim").AddBool("Aiming").AddBool("Shoot");
    c->AddBool("WallWalk").AddTrigger("Hit").AddBool("Dead");

    // The order of the layers from here on must match HeroAnimatorLayer, since AddClips addresses
    // them by index.
    BuildBaseLayer(*c);
    BoolLayer(*c, "Aim", 1.0f, "Relaxed", "AimPose", "Aim", 1.0f);
    BoolLayer(*c, "Shoot", 1.0f, "Idle", "Fire", "Shoot", 0.2f);
    BoolLayer(*c, "WallRun", 1.0f, "Off", "WallRun", "WallRun", 0.6f);
    c->layers().back().states.back().speedParameter = "WallSpeed";

    AnimatorLayer& landing = c->AddLayer("Landing");
    AnimatorState& idle = landing.AddState("Idle", 1.0f, true);
    AnimatorState& land = landing.AddState("Land", 0.4f, false);
    // Ground is a trigger that plays one landing, unlike the lasting OnGround that steers the base
    // layer.
    idle.AddTransition("Land", 0.05f).When(ConditionMode::If, "Ground");
    land.AddTransition("Idle", kQuickFade).AtExitTime(0.9f);

    BuildFootstepLayer(*c);
    // Raised by whatever starts a swing; the web release sets it back to 0.
    c->AddLayer("Swing", 0.0f).AddState("Swing", 1.2f, true);
    // A hit jolts the upper body back, whatever the legs are doing.
    AnimatorLayer& hit = c->AddLayer("Hit");
    AnimatorState& unhurt = hit.AddState("Unhurt", 1.0f, true);
    AnimatorState& flinch = hit.AddState("Hit", 0.4f, false);
    // The trigger is read only from Unhurt, so a hit during the flinch cannot restart it midway;
    // the way back opens after 0.36 s of the 0.4.
    unhurt.AddTransition("Hit", 0.05f).When(ConditionMode::If, "Hit");
    flinch.AddTransition("Unhurt", kQuickFade).AtExitTime(0.9f);
    if (model) AddClips(*c, *model);
    return c;
}

}  // namespace

std::shared_ptr<const AnimatorController> HeroAnimatorController(const ModelAssetRef& model) {
    if (!model || model->clips.empty()) return HeroAnimatorController();
    static std::mutex lock;
    // Keyed by the model object's address, so two loaded copies of one model get a controller
    // each; entries stay until the program ends.
    static std::map<const ModelAsset*, std::shared_ptr<const AnimatorController>> built;
    std::lock_guard<std::mutex> hold(lock);
    auto& c = built[model.get()];
    // First use finds an empty entry and fills it; the lock is held through the build, so two
    // threads cannot build the same one.
    if (!c) c = Build(model.get());
    return c;
}

std::shared_ptr<const AnimatorController> HeroAnimatorController() {
    static const std::shared_ptr<const AnimatorController> controller = Build();
    return controller;
}

}  // namespace content
