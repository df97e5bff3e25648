// Wall clinging while swinging, the release and its push, the web release, and the web-swing
// starter of the scene, on real physics.
#include <gtest/gtest.h>

#include <cmath>

#include "content/HeroAnimator.h"
#include "game_flow/SceneContract.h"
#include "hero/HeroWebSwing.h"
#include "engine/core/Time.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "hero/VantorControllerOriginal.h"
#include "tests/hero/HeroFixture.h"

using namespace engine;
using namespace hero_test;
using game::VantorControllerOriginal;

namespace {

constexpr float kWallFaceZ = 1.2f;

class WallStickTest : public HeroTest {
protected:
    VantorControllerOriginal* web = nullptr;
    SceneObject* wall = nullptr;
    const Vec3 start{0, 3, 0};
    float stuckAt = -1.0f;

    // The hero in the air facing a clinging wall (layer 15) whose face is 1.2 m ahead; only the
    // wall clinging runs (the on-foot controls are off, so nothing turns the hero).
    void BuildWall(bool withWall = true) {
        Build(start, 0.0f, [&](Scene& s) {
            if (withWall)
                wall = Box(s, "Wall", {0, 5, kWallFaceZ + 0.25f}, {6, 10, 0.5f}, game::contract::kStickWallLayer);
            else
                Canyon(s);  // a street between tall buildings, for the web to catch on
        }, 0.0f);
        web = hero.wallStick;
        hero.control->SetEnabled(false);
    }
    // Tall plain buildings either side of the street, their faces 6 m out: what a web catches on.
    static void Canyon(Scene& s) {
        Box(s, "WestBlock", {-8, 30, 40}, {4, 60, 160}, game::contract::kDefaultLayer);
        Box(s, "EastBlock", {8, 30, 40}, {4, 60, 160}, game::contract::kDefaultLayer);
    }
    // Raises the swing flag and steps until the hero clings.
    void Cling() {
        web->swinging = true;
        for (int i = 0; i < 10 && !web->stickToWall; ++i) Steps(1);
        ASSERT_TRUE(web->stickToWall);
        stuckAt = Time::time();
    }
    // Puts the released hero back in front of the wall, upright and still.
    void HoldInFront() {
        if (web->stickToWall) return;
        robot->transform().SetPositionAndRotation(start, Quat::Identity());
        rb->SetVelocity(Vec3::Zero());
    }
    float Since() const { return Time::time() - stuckAt; }
};

TEST_F(WallStickTest, SwingingHeroCatchesTheWallAndClings) {
    BuildWall();
    Steps(3);
    EXPECT_FALSE(web->stickToWall) << "no catch without a swing";
    Cling();
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_FALSE(web->canStickAgain);
    EXPECT_TRUE(web->IsInvoking("CanStickAgain"));
    EXPECT_TRUE(anim->GetBool("WallRun"));
    Vec3 up = robot->transform().up();
    EXPECT_NEAR(up.z, -1.0f, 1e-3f) << "up along the wall normal";
    Steps(2);
    EXPECT_TRUE(web->wallRunning);
    EXPECT_FLOAT_EQ(web->ResetTime, VantorControllerOriginal::kAttachedResetTime);
    Vec3 at = Position();
    Seconds(1.0f);
    EXPECT_LT(Distance(Position(), at), 1e-3f) << "stick at 0 holds the hero in place";
    EXPECT_FLOAT_EQ(anim->GetFloat("WallSpeed"), 0.0f);
}

TEST_F(WallStickTest, AOneStepGapKeepsTheHeroOnTheWallButALostWallReleasesIt) {
    BuildWall();
    Cling();
    Steps(5);
    auto* box = wall->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    Steps(1);
    EXPECT_TRUE(web->IsInvoking("ResetGroundData"));
    box->SetEnabled(true);
    Seconds(0.5f);
    EXPECT_TRUE(web->stickToWall) << "the next hit cancelled the release";
    EXPECT_FALSE(web->IsInvoking("ResetGroundData"));

    box->SetEnabled(false);
    Seconds(0.08f);
    EXPECT_TRUE(web->stickToWall);
    Seconds(0.06f);
    EXPECT_FALSE(web->stickToWall) << "released 0.1 s after the wall was lost";
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_TRUE(rb->useGravity);
    EXPECT_TRUE(web->push);
    EXPECT_FLOAT_EQ(web->frwDistance, 0.0f);
    EXPECT_FALSE(anim->GetBool("WallRun"));
    EXPECT_NEAR(robot->transform().up().y, 1.0f, 1e-3f) << "upright again";
}

TEST_F(WallStickTest, WithoutAnAttachmentHitTheReleaseComesAfterThreeSecondsAndOnlyOnce) {
    BuildWall();
    web->downDistance = 0.05f;  // the attachment ray never reaches the wall
    Cling();
    Seconds(2.9f);
    EXPECT_TRUE(web->stickToWall);
    Seconds(0.15f);
    ASSERT_FALSE(web->stickToWall);
    const float releasedAt = Since();
    EXPECT_NEAR(releasedAt, 3.0f, 0.06f);
    EXPECT_FALSE(web->IsInvoking("ResetGroundData")) << "the releases queued by later misses are dropped";

    // One push second and half a second of blindness, counted from the release.
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(web->frwDistance, 0.0f);
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(web->frwDistance, web->tempFarwd);
    EXPECT_FLOAT_EQ(web->ResetTime, VantorControllerOriginal::kDetachedResetTime);
    Seconds(0.4f);
    EXPECT_TRUE(web->push);
    Seconds(0.1f);
    EXPECT_FALSE(web->push);
    EXPECT_TRUE(web->pushOnce);
}

struct RestickCase {
    const char* name;
    float releaseAfter;  // seconds after the first stick
    float restickAfter;  // the later of the 5 s cooldown and 0.5 s after the release
};

class Restick : public WallStickTest, public ::testing::WithParamInterface<RestickCase> {};

TEST_P(Restick, NeedsBothTheCooldownAndTheRestoredReach) {
    const RestickCase c = GetParam();
    BuildWall();
    Cling();
    const float first = stuckAt;
    Seconds(c.releaseAfter - Since());
    web->JumpTriggerd();
    ASSERT_FALSE(web->stickToWall);
    for (int i = 0; i < 400 && !web->stickToWall; ++i) {
        HoldInFront();
        Steps(1);
    }
    ASSERT_TRUE(web->stickToWall);
    EXPECT_NEAR(Time::time() - first, c.restickAfter, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Releases, Restick,
                         ::testing::Values(RestickCase{"Early", 1.0f, 5.0f}, RestickCase{"Late", 4.8f, 5.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallStickTest, ASecondReleaseWithinThePushSecondDoesNotExtendIt) {
    BuildWall();
    Cling();
    Steps(3);
    web->JumpTriggerd();
    const float releasedAt = Since();
    Seconds(0.5f);
    web->JumpTriggerd();
    Seconds(1.0f - (Since() - releasedAt) - 0.06f);
    EXPECT_TRUE(web->push);
    Seconds(0.12f);
    EXPECT_FALSE(web->push) << "ends when the first scheduled end fires";
}

TEST_F(WallStickTest, TheVerticalStickRunsTheHeroAlongItsForward) {
    BuildWall();
    Cling();
    Steps(2);
    // Clinging, the hero's forward is world up.
    ASSERT_NEAR(robot->transform().forward().y, 1.0f, 1e-3f);
    Stick(0.0f, -1.0f);
    Steps(1);  // the new stick is sampled after this frame's step
    Vec3 at = Position();
    Seconds(0.5f);
    EXPECT_NEAR(Position().y - at.y, -web->wallMoveSpeed * 0.5f, 0.1f) << "a negative axis runs backwards";
    EXPECT_FLOAT_EQ(anim->GetFloat("WallSpeed"), 1.0f);
    Stick(0.0f, 0.5f);
    Steps(1);
    at = Position();
    Seconds(0.5f);
    EXPECT_NEAR(Position().y - at.y, web->wallMoveSpeed * 0.25f, 0.1f);
    EXPECT_FLOAT_EQ(anim->GetFloat("WallSpeed"), 0.5f);
    EXPECT_TRUE(web->stickToWall);
}

TEST_F(WallStickTest, BreakWebThrowsTheHeroAndResetsTheSwingWithOrWithoutJointAndLine) {
    for (bool withParts : {false, true}) {
        SCOPED_TRACE(withParts ? "joint and line present" : "no joint, no line");
        BuildWall(false);
        web->swinging = true;
        web->canSwing = false;
        anim->SetLayerWeight(game::VantorControllerOriginal::kSwingLayer, 1.0f);
        web->swingCamPos->SetLocalRotation(Quat::Euler(25, 10, 0));
        if (withParts) {
            robot->AddComponent<HingeJoint>().anchor = {0, 9, 6};
            robot->AddComponent<LineRenderer>();
        }
        audio().Clear();
        web->BreakWeb();
        EXPECT_LT(Distance(rb->velocity(), robot->transform().forward() * web->swingEndSpeed), 1e-4f);
        EXPECT_FALSE(web->swinging);
        EXPECT_FLOAT_EQ(anim->GetLayerWeight(game::VantorControllerOriginal::kSwingLayer), 0.0f);
        EXPECT_EQ(web->swingCamPos->localRotation(), Quat::Identity());
        EXPECT_EQ(audio().CountPlayed("WebDetach"), 1);
        Steps(1);
        EXPECT_EQ(robot->GetComponent<HingeJoint>(), nullptr);
        EXPECT_EQ(robot->GetComponent<LineRenderer>(), nullptr);
        EXPECT_FALSE(web->canSwing);
        Seconds(0.5f);
        EXPECT_TRUE(web->canSwing) << "re-armed half a second after the release";
        EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
    }
}

TEST_F(WallStickTest, WebSwingStarterHangsTheHeroAndItsReleaseBreaksTheWeb) {
    BuildWall(false);
    hero.control->SetEnabled(true);
    Seconds(1.0f);  // standing on the street
    input().Hold("Swing");
    Steps(2);
    EXPECT_FALSE(web->swinging) << "no web from the ground";
    input().Hold("Swing", false);
    input().Press("Jump");
    Seconds(0.3f);
    ASSERT_FALSE(motor->m_IsGrounded);
    input().Hold("Swing");
    Steps(2);
    auto* joint = robot->GetComponent<HingeJoint>();
    auto* line = robot->GetComponent<LineRenderer>();
    auto* swing = robot->GetComponent<game::HeroWebSwing>();
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(web->swinging);
    EXPECT_FALSE(web->canSwing);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(game::VantorControllerOriginal::kSwingLayer), 1.0f);
    EXPECT_GT(swing->anchor().y, Position().y + 5.0f) << "anchored above";
    EXPECT_EQ(rb->constraints, kConstraintNone) << "the body swings about the anchor";

    Steps(1);
    EXPECT_TRUE(joint->isFormed());
    const float reach = Distance(Position(), swing->anchor());
    float nearest = reach, farthest = reach;
    Vec3 from = Position();
    SecondsWith(1.0f, [&] {
        float d = Distance(Position(), swing->anchor());
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    });
    EXPECT_NEAR(nearest, reach, 0.2f) << "the line holds the hero at its length";
    EXPECT_NEAR(farthest, reach, 0.2f);
    EXPECT_GT(Position().z - from.z, 2.0f) << "swung forward";
    EXPECT_LT(Distance(line->GetPosition(1), swing->anchor()), 1e-4f);

    input().Hold("Swing", false);
    Steps(2);
    EXPECT_FALSE(web->swinging);
    EXPECT_FALSE(swing->swinging());
    EXPECT_EQ(rb->constraints, kFreezeRotation);
    EXPECT_NEAR(robot->transform().up().y, 1.0f, 1e-3f) << "upright after the release";
    EXPECT_EQ(robot->GetComponent<HingeJoint>(), nullptr);
    EXPECT_EQ(robot->GetComponent<LineRenderer>(), nullptr);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(game::VantorControllerOriginal::kSwingLayer), 0.0f);

    // Not again before the swing re-arms.
    input().Hold("Swing");
    Steps(2);
    EXPECT_FALSE(web->swinging);
}

TEST_F(WallStickTest, AWebShotInTheAirSwingsTheHeroOntoABuildingAhead) {
    Build({0, 4, 0}, 0.0f, [&](Scene& s) {
        wall = Box(s, "Building", {0, 15, 9}, {10, 30, 4}, game::contract::kStickWallLayer);
    }, 0.0f);
    web = hero.wallStick;
    input().Hold("Swing");
    bool clung = false;
    SecondsWith(3.0f, [&] { clung = clung || web->stickToWall; });
    EXPECT_TRUE(clung);
    EXPECT_LT(Position().z, 7.0f) << "on the wall's face, not through it";
    EXPECT_EQ(robot->GetComponent<HingeJoint>(), nullptr) << "the line let go at the catch";
    EXPECT_FALSE(web->swinging);
    EXPECT_EQ(audio().CountPlayed("WebDetach"), 0) << "no release throw";
}

// However a swing ends (the key let go, a wall caught, the robot put away mid-swing as it turns
// into the car), the web can be shot again half a second later, and again after that.
TEST_F(WallStickTest, TheWebIsUsableAgainHalfASecondAfterEveryEnd) {
    enum class End { Released, CaughtAWall, PutAway };
    const struct {
        const char* what;
        End end;
    } cases[] = {{"released", End::Released}, {"caught a wall", End::CaughtAWall}, {"put away", End::PutAway}};
    for (const auto& c : cases) [&] {  // a failed assertion ends only its own case
        SCOPED_TRACE(c.what);
        Build({0, 4, 0}, 0.0f, [&](Scene& s) {
            if (c.end == End::CaughtAWall)
                wall = Box(s, "Building", {0, 15, 9}, {10, 30, 4}, game::contract::kStickWallLayer);
            else
                Canyon(s);
        }, 0.0f);
        web = hero.wallStick;
        auto* swing = robot->GetComponent<game::HeroWebSwing>();
        input().ReleaseAll();  // nothing held over from a failed case
        Frame();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Up in the air, the web shot.
            robot->transform().SetPositionAndRotation({0, 6, 0}, Quat::Identity());
            rb->SetVelocity(Vec3::Zero());
            Steps(1);  // the motor sees it off the ground (it stood on the street a moment ago)
            input().Hold("Swing");
            Steps(2);
            ASSERT_TRUE(swing->swinging());
            switch (c.end) {
                case End::Released:
                    Seconds(0.3f);
                    input().Hold("Swing", false);
                    break;
                case End::CaughtAWall:
                    for (int i = 0; i < 180 && !web->stickToWall; ++i) Frame();
                    ASSERT_TRUE(web->stickToWall);
                    input().Hold("Swing", false);
                    break;
                case End::PutAway:
                    Seconds(0.3f);
                    robot->SetActive(false);
                    input().Hold("Swing", false);
                    Seconds(0.3f);
                    robot->SetActive(true);
                    EXPECT_EQ(robot->GetComponent<HingeJoint>(), nullptr) << "no line left hanging";
                    EXPECT_NEAR(robot->transform().up().y, 1.0f, 1e-3f);
                    break;
            }
            Frame();
            EXPECT_FALSE(swing->swinging());
            EXPECT_FALSE(web->swinging);
            Seconds(0.55f);
            EXPECT_TRUE(web->canSwing) << "re-armed";
            if (c.end == End::CaughtAWall) {
                web->JumpTriggerd();  // off the wall again, and the next catch waits for its cooldown
                for (int i = 0; i < 400 && !web->canStickAgain; ++i) Frame();
            }
            Seconds(0.5f);
        }
        EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
    }();
}

// A web shot anywhere in a jump off the street, low or high, rising or falling: the swing never
// runs the hero into the street, and carries it forward until the key is let go.
// Shot at any height of a jump, rising or falling, between tall buildings: a web that catches
// swings clear of the street; one shot too low for any swing to clear it does not catch at all.
TEST_F(WallStickTest, AWebShotLowInAJumpSwingsClearOfTheStreetOrDoesNotCatch) {
    const struct {
        float at;
        bool falling;
    } shots[] = {{0.4f, false}, {1.0f, false}, {2.0f, false}, {3.3f, false}, {2.0f, true}, {0.8f, true}};
    int caught = 0;
    for (const auto& shot : shots) [&] {
        SCOPED_TRACE(std::to_string(shot.at) + (shot.falling ? " m, falling" : " m, rising"));
        BuildWall(false);
        hero.control->SetEnabled(true);
        input().ReleaseAll();
        Seconds(1.0f);
        ASSERT_TRUE(motor->m_IsGrounded) << "standing on the street";
        input().Press("Jump");
        bool peaked = false;
        for (int i = 0; i < 200; ++i) {
            Frame();
            peaked = peaked || rb->velocity().y < 0.0f;
            if (shot.falling ? peaked && Position().y <= shot.at : Position().y >= shot.at) break;
        }
        ASSERT_FALSE(motor->m_IsGrounded);
        const Vec3 from = Position();
        input().Hold("Swing");
        Steps(2);
        if (!web->swinging) {
            EXPECT_EQ(robot->GetComponent<LineRenderer>(), nullptr) << "a line with no swing";
            return;
        }
        ++caught;
        float lowest = Position().y;
        SecondsWith(1.5f, [&] { lowest = std::min(lowest, Position().y); });
        EXPECT_GT(lowest, 0.2f) << "clear of the street";
        EXPECT_GT(Position().z - from.z, 2.0f) << "swung forward";
        input().Hold("Swing", false);
        Seconds(3.0f);
        EXPECT_TRUE(motor->m_IsGrounded) << "landed after the release";
    }();
    EXPECT_GE(caught, 3) << "the higher shots catch";
}

// The web catches on a building, never on the open sky: its end lies on a building's face; high
// over the rooftops, with nothing above, it does not catch.
TEST_F(WallStickTest, TheWebHangsFromABuildingAndNotFromTheSky) {
    BuildWall(false);
    robot->transform().SetPositionAndRotation({0, 6, 0}, Quat::Identity());
    rb->SetVelocity(Vec3::Zero());
    input().Hold("Swing");
    Steps(2);
    auto* swing = robot->GetComponent<game::HeroWebSwing>();
    ASSERT_TRUE(swing->swinging());
    EXPECT_TRUE(Physics::CheckSphere(swing->anchor(), 0.05f, LayerBit(game::contract::kDefaultLayer)))
        << "the line ends in the air";
    input().Hold("Swing", false);
    Seconds(1.0f);

    robot->transform().SetPositionAndRotation({0, 80, 0}, Quat::Identity());  // above every roof
    rb->SetVelocity(Vec3::Zero());
    Seconds(0.6f);
    input().Hold("Swing");
    Steps(2);
    EXPECT_FALSE(swing->swinging());
    EXPECT_EQ(robot->GetComponent<LineRenderer>(), nullptr);
}

}  // namespace
