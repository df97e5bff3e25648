// The hero on foot, on real physics and animation: speeds, turning, jumping, crouching, aiming,
// the aim button, the landing blast, melee and footsteps.
#include <gtest/gtest.h>

#include <cmath>

#include "content/HeroAnimator.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "game_flow/SceneContract.h"
#include "hero/FootStep.h"
#include "hero/Grounded.h"
#include "hero/aimNshoot.h"
#include "tests/hero/HeroFixture.h"

using namespace engine;
using namespace hero_test;

namespace {

// Leaves out the vertical part, so falling or settling on the ground does not count as walking.
float Horizontal(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Validate returns the problems it finds, so an empty result means none. The checks on single
// layers tie the index constants to the layers they stand for, which a reordered or added layer
// would break.
TEST(HeroAnimatorData, ControllerIsSound) {
    auto c = content::HeroAnimatorController();
    EXPECT_TRUE(c->Validate().empty());
    ASSERT_EQ(c->layers().size(), 8u);
    // The swing layer must have no effect on the pose until something raises its weight.
    EXPECT_EQ(c->layers()[content::kHeroSwingLayer].defaultWeight, 0.0f);
    EXPECT_EQ(c->layers()[content::kHeroHitLayer].name, "Hit");
}

struct SprintCase {
    const char* name;
    // When true, a full stick gives only half of Forward unless Sprint is held. When false, it
    // gives the full value without the button.
    bool canUseSprint;
    bool sprint;
    // The value the animator's Forward parameter settles at, not the stick's own value.
    float forward;
    float speed;
};

class HeroSpeed : public HeroTest, public ::testing::WithParamInterface<SprintCase> {};

// The speed comes from root motion, so the parameter has to settle before the velocity means
// anything; 1.5 s is enough for both.
TEST_P(HeroSpeed, FullStickSettlesForwardAndRootMotionSpeed) {
    const SprintCase c = GetParam();
    Build();
    motor->CanUseSprint = c.canUseSprint;
    input().Hold("Sprint", c.sprint);
    Stick(0.0f, 1.0f);
    Vec3 start = Position();
    Seconds(1.5f);
    EXPECT_NEAR(anim->GetFloat("Forward"), c.forward, 0.01f);
    EXPECT_NEAR(anim->GetFloat("Turn"), 0.0f, 1e-3f);
    EXPECT_NEAR(Horizontal(rb->velocity()), c.speed, 0.2f);
    Vec3 moved = Position() - start;
    // Asks for one second's worth of distance out of the 1.5 s, which leaves room for the time
    // spent speeding up.
    EXPECT_GT(moved.z, c.speed * 1.0f) << "walked straight ahead";
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);
    EXPECT_TRUE(motor->m_IsGrounded);
    EXPECT_TRUE(InState("Grounded"));
}

INSTANTIATE_TEST_SUITE_P(Sticks, HeroSpeed,
                         ::testing::Values(SprintCase{"Walk", true, false, 0.5f, content::kHeroWalkSpeed},
                                           SprintCase{"Sprint", true, true, 1.0f, content::kHeroRunSpeed},
                                           SprintCase{"NoSprintSplit", false, false, 1.0f, content::kHeroRunSpeed}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TurnCase {
    const char* name;
    float h, v;
    float turnAmount;     // radians
    float degreesPerSec;  // magnitude
};

class HeroTurn : public HeroTest, public ::testing::WithParamInterface<TurnCase> {};

// The stick is relative to the hero, so holding it keeps the hero turning instead of settling on a
// heading. The rate is 180 degrees times the turn amount: Right is about 283 degrees a second, or
// 5.65 per step of 0.02 s, and Back twice that.
TEST_P(HeroTurn, TurnsOnTheSpotAtTheStationaryRate) {
    const TurnCase c = GetParam();
    Build();
    Vec3 start = Position();
    Stick(c.h, c.v);
    // One step goes by unmeasured, so that the stick has been read before the angles are compared.
    Steps(1);
    // Every step turns the same way by the same angle.
    const float perStep = c.turnAmount > 0 ? c.degreesPerSec * kStep : -c.degreesPerSec * kStep;
    for (int i = 0; i < 20; ++i) {
        float before = Yaw();
        Steps(1);
        // DeltaAngle keeps the difference right when the yaw passes 360 degrees.
        ASSERT_NEAR(math::DeltaAngle(before, Yaw()), perStep, 0.05f) << "step " << i;
    }
    EXPECT_NEAR(motor->m_TurnAmount, c.turnAmount, 1e-3f);
    EXPECT_NEAR(anim->GetFloat("Turn"), c.turnAmount, 0.05f);
    // Only the stick held back gives a negative Forward. The parameter is smoothed and still on
    // its way after these few steps, so just its sign and a modest size are checked.
    if (c.v < 0) {
        EXPECT_LT(anim->GetFloat("Forward"), -0.2f);
    }
    Vec3 moved = Position() - start;
    EXPECT_LT(Horizontal(moved), 0.05f) << "on the spot";
}

// Straight back could turn either way. The expected amount is +pi, so the hero turns the same way
// as for Right.
INSTANTIATE_TEST_SUITE_P(Sticks, HeroTurn,
                         ::testing::Values(TurnCase{"Right", 1.0f, 0.0f, kPi / 2, 180.0f * kPi / 2},
                                           TurnCase{"Left", -1.0f, 0.0f, -kPi / 2, 180.0f * kPi / 2},
                                           TurnCase{"Back", 0.0f, -1.0f, kPi, 180.0f * kPi}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroTest, JumpPressedBetweenPhysicsStepsIsLatchedAndLiftsTheHero) {
    Build();
    // Two frames per physics step: the press is sampled after a step and waits through a frame
    // without one.
    Frames(1, 0.01f);
    input().Press("Jump");
    Frames(1, 0.01f);  // steps, then samples the press
    EXPECT_TRUE(hero.control->m_Jump);
    Frames(1, 0.01f);  // no step; the press is over
    EXPECT_EQ(engine_->fixedStepsLastFrame(), 0);
    EXPECT_TRUE(hero.control->m_Jump) << "latched until the next physics step";
    Frames(1, 0.01f);
    EXPECT_FALSE(hero.control->m_Jump);
    EXPECT_FALSE(motor->m_IsGrounded);
    EXPECT_GT(rb->velocity().y, 10.0f);
    // Long enough to leave the ground state but still on the way up. The short probe keeps the
    // ground just left behind from being found again, which would end the jump at once.
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(motor->m_GroundCheckDistance, game::TPCharacter::kRisingProbe) << "short probe while rising";
    EXPECT_TRUE(InState("Airborne"));
    Seconds(2.0f);
    EXPECT_TRUE(motor->m_IsGrounded);
    // The full probe length has to come back after landing, or later ground checks would reach
    // less far.
    EXPECT_FLOAT_EQ(motor->m_GroundCheckDistance, motor->m_OrigGroundCheckDistance);
}

// A refused press is used up by the physics step that refuses it. Were the latch kept, the hero
// would jump by itself on standing up or when the strike ended.
TEST_F(HeroTest, JumpIsRefusedWhileCrouchingOrOutsideTheGroundedStateAndTheLatchClears) {
    Build();
    input().HoldKey(KeyCode::C);
    Seconds(0.3f);
    ASSERT_TRUE(motor->m_Crouching);
    input().Press("Jump");
    // Several steps, so the press is certain to have been sampled and offered to the motor before
    // the latch is checked.
    Steps(3);
    EXPECT_FALSE(hero.control->m_Jump);
    EXPECT_LT(std::fabs(rb->velocity().y), 0.5f);
    EXPECT_TRUE(motor->m_IsGrounded);

    input().HoldKey(KeyCode::C, false);
    Seconds(0.5f);
    EXPECT_LT(std::fabs(rb->velocity().y), 0.5f) << "the refused press is not kept for later";

    // In a melee state (not "Grounded") a press does nothing either.
    input().Press("Fire2");
    // Waits for the state to be entered, with a limit so that a strike that never starts fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 20 && !InState("Melee1"); ++i) Steps(1);
    ASSERT_TRUE(InState("Melee1"));
    input().Press("Jump");
    Steps(3);
    EXPECT_FALSE(hero.control->m_Jump);
    EXPECT_LT(std::fabs(rb->velocity().y), 0.5f);
}

TEST_F(HeroTest, CrouchIsKeptUnderALowCeilingUntilTheCastIsClear) {
    Build({0, 0, 0}, 0.0f, [](Scene& s) {
        // Bottom at 1.3: a crouching hero (0.9) fits, a standing one (1.8) does not.
        Box(s, "Ceiling", {0, 1.55f, 20}, {4, 0.5f, 4}, game::contract::kDefaultLayer);
    });
    // The full height is kept for comparison, since crouching halves it and standing up has to
    // bring back exactly this value.
    const float standing = capsule->height;
    input().HoldKey(KeyCode::C);
    Seconds(0.2f);
    ASSERT_TRUE(motor->m_Crouching);
    EXPECT_FLOAT_EQ(capsule->height, standing * 0.5f);
    // Height and centre are halved together, so a capsule that starts at the feet still starts
    // there: 1.8 high around 0.9 becomes 0.9 high around 0.45.
    EXPECT_FLOAT_EQ(capsule->center.y, motor->m_CapsuleCenter.y * 0.5f);

    // Moved under the ceiling while already crouched, and given time there before the key is
    // released, so that only the ceiling can keep the hero down.
    robot->transform().SetPosition({0, 0, 20});
    Seconds(0.2f);
    input().HoldKey(KeyCode::C, false);
    Seconds(0.5f);
    EXPECT_TRUE(motor->m_Crouching);
    EXPECT_FLOAT_EQ(capsule->height, standing * 0.5f);
    EXPECT_TRUE(anim->GetBool("Crouch"));

    // Well past the ceiling, which ends at z = 22. The key was released long ago, so standing up
    // here needs no new input.
    robot->transform().SetPosition({0, 0, 30});
    Seconds(0.2f);
    EXPECT_FALSE(motor->m_Crouching);
    EXPECT_FLOAT_EQ(capsule->height, standing);
    EXPECT_FALSE(anim->GetBool("Crouch"));
}

TEST_F(HeroTest, StandingUpIntoALowCeilingIsPrevented) {
    Build();
    // The ceiling appears over a standing hero: it ducks at once and the capsule follows.
    SceneObject* ceiling = Box(scene(), "Ceiling", {0, 1.55f, 0}, {4, 0.5f, 4}, game::contract::kDefaultLayer);
    (void)ceiling;
    Steps(1);
    EXPECT_TRUE(motor->m_Crouching);
    Steps(1);
    EXPECT_TRUE(motor->m_Crouching);
    EXPECT_FLOAT_EQ(capsule->height, content::kHeroHeight) << "the step that ducks leaves the capsule alone";
}

TEST_F(HeroTest, WhileAimingOnlyTheStrafeParametersFollowTheSticks) {
    EXPECT_FALSE(game::aimNshoot::Aiming()) << "no aiming component: never aiming";
    Build();
    Stick(0.0f, 1.0f);
    input().Hold("Sprint");
    // Gets the hero running first, so the zeros checked later show that aiming brings the
    // parameters down and not that they never rose.
    Seconds(1.0f);
    ASSERT_GT(anim->GetFloat("Forward"), 0.9f);

    // Makes the hero aim without an aiming component. The query is a static member, so it is not
    // tied to this hero and stays in place until it is set again.
    game::TPUserControl::AimingQuery = [] { return true; };
    float yaw = Yaw();
    // Turning, crouching and jumping are all asked for at once, and each has to be ignored. The
    // stick goes straight to the strafe parameters: 0.6 to StrafeTurn and -0.4 to StrafeForward.
    Stick(0.6f, -0.4f);
    input().HoldKey(KeyCode::C);
    input().Press("Jump");
    Seconds(1.0f);
    EXPECT_NEAR(anim->GetFloat("Forward"), 0.0f, 0.01f);
    EXPECT_NEAR(anim->GetFloat("Turn"), 0.0f, 0.01f);
    EXPECT_NEAR(anim->GetFloat("StrafeTurn"), 0.6f, 0.01f);
    EXPECT_NEAR(anim->GetFloat("StrafeForward"), -0.4f, 0.01f);
    EXPECT_NEAR(Yaw(), yaw, 1e-3f) << "no turn";
    EXPECT_FALSE(motor->m_Crouching) << "no crouch";
    EXPECT_LT(rb->velocity().y, 0.5f) << "no jump";
    EXPECT_TRUE(anim->applyRootMotion);
}

TEST_F(HeroTest, AimButtonIsHiddenInTheAirAndBackOnTheFirstGroundedStep) {
    Build();
    ASSERT_TRUE(hero.aimButton->activeSelf());
    input().Press("Jump");
    Steps(3);
    ASSERT_FALSE(motor->m_IsGrounded);
    EXPECT_FALSE(hero.aimButton->activeSelf());
    // Checks the button before each step, so it has to stay hidden for the whole flight. The limit
    // of 200 steps ends the loop if the hero never lands.
    for (int i = 0; i < 200 && !motor->m_IsGrounded; ++i) {
        EXPECT_FALSE(hero.aimButton->activeSelf());
        Steps(1);
    }
    ASSERT_TRUE(motor->m_IsGrounded);
    // No step runs between landing and this check, so the button must come back in the very step
    // that finds the ground.
    EXPECT_TRUE(hero.aimButton->activeSelf());
}

TEST_F(HeroTest, LandingBlastPlaysOncePerTouchdown) {
    // Starts in the air, so that the fall itself gives the first touchdown.
    Build({0, 3, 0}, 0.0f, nullptr, 0.0f);
    PlayCounter blasts(*hero.nova->NovaBlast);
    // Sampling goes on throughout the run, because a blast can start and end between two checks at
    // the ends.
    auto sampled = [&](float s) { SecondsWith(s, [&] { blasts.Sample(); }); };
    sampled(2.0f);
    EXPECT_EQ(blasts.plays, 1) << "the first touchdown";
    sampled(1.0f);
    EXPECT_EQ(blasts.plays, 1) << "not on every grounded frame";
    input().Press("Jump");
    sampled(2.5f);
    EXPECT_EQ(blasts.plays, 2);
}

TEST_F(HeroTest, LandingPadPlaysTheBlastAndTheGroundReaction) {
    Build({0, 2, 0}, 0.0f, [](Scene& s) {
        // The pad's top is at 0.1, just above the floor, so the falling hero touches the pad
        // first.
        SceneObject* pad = Box(s, "Pad", {0, 0.05f, 0}, {3, 0.1f, 3}, game::contract::kDefaultLayer);
        pad->AddComponent<game::Grounded>();
    }, 0.0f);
    // The motor's own blast waits for the probe; keep it from playing to see the pad's.
    hero.nova->SetEnabled(false);
    PlayCounter blasts(*hero.nova->NovaBlast);
    bool landed = false;
    SecondsWith(1.5f, [&] {
        blasts.Sample();
        // Remembers that the state was seen at all, since the landing may be over before the run
        // ends.
        landed = landed || InState("Land", content::kHeroLandingLayer);
    });
    EXPECT_TRUE(landed);
    EXPECT_EQ(blasts.plays, 1);
}

TEST_F(HeroTest, MeleeChainArmsTheFistsAndTheLastStrikeDropsABufferedPress) {
    Build();
    // True only if every fist collider is enabled. The negative checks therefore prove that at
    // least one is off, not that all are.
    auto fistsArmed = [&] {
        bool all = true;
        for (const auto& c : hero.control->Col) all = all && c->enabled();
        return all;
    };
    EXPECT_FALSE(fistsArmed());
    const char* chain[] = {"Melee1", "Melee2", "Melee3"};
    // Each press after the first is made while the previous strike is still playing, which is what
    // carries the chain on to the next state.
    for (const char* state : chain) {
        input().Press("Fire2");
        for (int i = 0; i < 60 && !InState(state); ++i) Steps(1);
        ASSERT_TRUE(InState(state));
        EXPECT_TRUE(fistsArmed()) << state;
    }
    EXPECT_EQ(audio().CountPlayed("MeleeSwing"), 3) << "the attack sound for each strike";

    // A press during the last strike is dropped when it ends.
    input().Press("Fire2");
    Steps(2);
    // Nothing uses up the trigger during the last strike, so it is still waiting here. Left set,
    // it would start a new strike as soon as the hero is back on the ground state.
    ASSERT_TRUE(anim->GetTrigger("Melee"));
    for (int i = 0; i < 60 && InState("Melee3"); ++i) Steps(1);
    EXPECT_TRUE(InState("Grounded"));
    EXPECT_FALSE(anim->GetTrigger("Melee"));
    // Time enough for a leftover press to show itself as another strike.
    Seconds(0.5f);
    EXPECT_TRUE(InState("Grounded")) << "no fourth strike";
    EXPECT_FALSE(fistsArmed());
}

// One frame in six runs no physics step; a tap sampled just before such a frame must still
// strike. Every phase of the six-frame cycle gets one tap.
TEST_F(HeroTest, AMeleeTapInAnyFrameStrikes) {
    Build();
    int struck = 0;
    for (int phase = 0; phase < 6; ++phase) {
        SCOPED_TRACE(phase);
        // Back in "Grounded" with no trigger left over, then `phase` frames into the cycle.
        for (int i = 0; i < 120 && !(InState("Grounded") && !anim->GetTrigger("Melee")); ++i) Frame();
        ASSERT_TRUE(InState("Grounded"));
        while (Time::frameCount() % 6 != static_cast<uint64_t>(phase)) Frame();
        input().Press("Fire2");
        bool hit = false;
        // Twelve frames are two full cycles, so physics steps are sure to follow the tap. A
        // trigger still waiting counts as well as the strike itself; only a lost tap leaves
        // neither.
        for (int i = 0; i < 12 && !hit; ++i) {
            Frame();
            hit = InState("Melee1") || anim->GetTrigger("Melee");
        }
        EXPECT_TRUE(hit);
        struck += hit;
        // Without this wait the next tap would fall into a running strike and chain to the second
        // one instead of starting afresh.
        Seconds(1.5f);  // the strike plays out
    }
    EXPECT_EQ(struck, 6);
}

// The silent first second comes before any walking, because the counts are totals and could not be
// told apart afterwards.
TEST_F(HeroTest, WalkingPlaysFootstepsAndStandingDoesNot) {
    Build();
    Seconds(1.0f);
    EXPECT_EQ(audio().CountPlayed("FootStepRight") + audio().CountPlayed("FootStepLeft"), 0);
    Stick(0.0f, 1.0f);
    Seconds(2.0f);
    EXPECT_GE(audio().CountPlayed("FootStepRight"), 1);
    EXPECT_GE(audio().CountPlayed("FootStepLeft"), 1);

    // Missing clips are simply silent.
    hero.footStep->RightFootClip = nullptr;
    hero.footStep->LeftFootClip = nullptr;
    // The steps heard so far are cleared, so the zero below covers only the walk without clips.
    // The stick is still held forward.
    audio().Clear();
    Seconds(1.0f);
    EXPECT_EQ(audio().CountPlayed("FootStepRight") + audio().CountPlayed("FootStepLeft"), 0);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
    ASSERT_NE(robot->transform().Find("FootStepSound"), nullptr);
}

// The scene built here has no main camera. The warning must come once and not with each frame; the
// walking tests in this file run on the same kind of scene.
TEST_F(HeroTest, NoMainCameraIsWarnedOnceAndMovementGoesOn) {
    Build();
    EXPECT_EQ(log_.Count(LogLevel::Warning,
                         "Warning: no main camera found. Third person character needs a Camera tagged "
                         "\"MainCamera\", for camera-relative controls."),
              1);
}

// Force is the downward speed given when the hero is enabled. After one step it should be near
// -100, and the limit of -95 leaves some slack.
TEST_F(HeroTest, SelectionHeroIsSlammedDownOnEveryActivation) {
    Build({0, 20, 0}, 0.0f, nullptr, 0.0f);
    motor->selection = true;
    motor->Force = 100;
    // Switched off and on after the two fields are set, because the push is given on activation
    // and the one during Build came too early to see them.
    robot->SetActive(false);
    robot->SetActive(true);
    Steps(1);
    EXPECT_LT(rb->velocity().y, -95.0f);
}

// The stick is held diagonally, which would otherwise both turn and move the hero.
TEST_F(HeroTest, IgnoresInputInASelectionScene) {
    Build();
    hero.control->SelectionSecen = true;
    Stick(1.0f, 1.0f);
    float yaw = Yaw();
    Vec3 at = Position();
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Yaw(), yaw);
    EXPECT_LT(Horizontal(Position() - at), 0.01f);
}

}  // namespace
