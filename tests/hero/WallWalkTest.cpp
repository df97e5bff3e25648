// Walking on walls of the walkable layer (snap, local pull, release on contact exit) and the
// flag-driven wall walk, on real physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/HeroAnimator.h"
#include "engine/physics/Collision.h"
#include "game_flow/SceneContract.h"
#include "hero/WalkOnWall.h"
#include "hero/WallWalking.h"
#include "tests/hero/HeroFixture.h"

using namespace engine;
using namespace hero_test;

namespace {

constexpr float kWallFaceX = 0.9f;

class WalkOnWallTest : public HeroTest {
protected:
    game::WalkOnWall* walk = nullptr;
    SceneObject* wall = nullptr;
    SceneObject* ro = nullptr;
    Quat onWall;

    // The hero faces +X toward a wall whose face is 0.9 m ahead; `ro` turns the hero's up onto
    // the wall's normal (-X) with its forward up the wall.
    void BuildWall(int wallLayer = game::contract::kWalkableWallLayer, float multiplier = 2.0f) {
        onWall = Quat::LookRotation(Vec3::Up(), Vec3::Left());
        Build({0, 0, 0}, 90.0f, [&](Scene& s) {
            wall = Box(s, "Wall", {kWallFaceX + 0.3f, 5, 0}, {0.6f, 10, 8}, wallLayer);
            ro = s.CreateObject("WallOrientation");
            ro->transform().SetRotation(onWall);
        }, 0.0f, &ro);
        walk = hero.walkOnWall;
        motor->m_GravityMultiplier = multiplier;
    }
    float AngleTo(const Quat& q) const { return Angle(robot->transform().rotation(), q); }
};

TEST_F(WalkOnWallTest, FacingAWalkableWallSnapsTheHeroOntoItAndReplacesGravity) {
    BuildWall();
    ASSERT_TRUE(walk->once);
    Frames(1, kStep);
    ASSERT_TRUE(walk->CanWalkOnWall);
    EXPECT_FALSE(walk->once);
    EXPECT_LT(AngleTo(onWall), 0.5f);
    EXPECT_NEAR(Position().x, kWallFaceX, 0.05f) << "placed at the probe's hit point";
    EXPECT_FALSE(rb->useGravity);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_FLOAT_EQ(motor->m_GravityMultiplier, 0.0f);
    EXPECT_TRUE(motor->m_IsGrounded);
    EXPECT_TRUE(anim->applyRootMotion);

    // The pull toward the feet keeps the hero on the wall, off the street.
    Seconds(1.0f);
    EXPECT_TRUE(walk->CanWalkOnWall) << "leaving the street does not end the wall walk";
    EXPECT_NEAR(Position().x, kWallFaceX, 0.1f);
}

struct StickCase {
    float x, y;
    float turn, forward;
};

class WallSticks : public WalkOnWallTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(WallSticks, DriveTheAnimatorDirectlyWithoutWalkingBack) {
    const StickCase c = GetParam();
    BuildWall();
    Frames(1, kStep);
    ASSERT_TRUE(walk->CanWalkOnWall);
    Stick(c.x, c.y);
    Frames(3, kStep);
    EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), c.forward);
    EXPECT_FLOAT_EQ(anim->GetFloat("Turn"), c.turn);
}

INSTANTIATE_TEST_SUITE_P(Sticks, WallSticks,
                         ::testing::Values(StickCase{0.5f, -1.0f, 0.5f, 0.0f}, StickCase{-1.0f, 0.4f, -1.0f, 0.4f},
                                           StickCase{0.0f, 1.0f, 0.0f, 1.0f}));

// The orientation object is turned to the face the probe meets, whichever way the wall faces.
TEST_F(WalkOnWallTest, EveryFaceOfAWallIsWalkedWithItsOwnOrientation) {
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(yaw);
        const Vec3 ahead = Quat::Euler(0, yaw, 0) * Vec3::Forward();
        Build({0, 0, 0}, yaw, [&](Scene& s) {
            const Vec3 size = std::fabs(ahead.x) > 0.5f ? Vec3{0.6f, 10, 8} : Vec3{8, 10, 0.6f};
            wall = Box(s, "Wall", ahead * (kWallFaceX + 0.3f) + Vec3{0, 5, 0}, size, game::contract::kWalkableWallLayer);
            ro = s.CreateObject("WallOrientation");  // left at the identity: the hero turns it
        }, 0.0f, &ro);
        walk = hero.walkOnWall;
        Frames(1, kStep);
        ASSERT_TRUE(walk->CanWalkOnWall);
        EXPECT_LT(Distance(robot->transform().up(), -ahead), 1e-3f) << "up along the face's normal";
        EXPECT_LT(Distance(robot->transform().forward(), Vec3::Up()), 1e-3f) << "forward up the wall";
        EXPECT_NEAR(Dot(Position(), ahead), kWallFaceX, 0.05f);
    }
}

TEST_F(WalkOnWallTest, AWallOnAnotherLayerIsIgnored) {
    BuildWall(game::contract::kStickWallLayer);
    Seconds(0.5f);
    EXPECT_FALSE(walk->CanWalkOnWall);
    EXPECT_TRUE(walk->once);
    EXPECT_TRUE(rb->useGravity);
    EXPECT_LT(AngleTo(Quat::Euler(0, 90, 0)), 0.5f);
}

TEST_F(WalkOnWallTest, ASecondWallMetOnAWallDoesNotSnapAgain) {
    BuildWall();
    Frames(1, kStep);
    ASSERT_TRUE(walk->CanWalkOnWall);
    // A second walkable wall across the probe (which now points up the wall), and a new
    // orientation that a second snap would take.
    Vec3 probe = walk->OriginPoint->transform().position();
    Box(scene(), "Ledge", probe + Vec3(0, 0.6f, 0), {0.6f, 0.2f, 2}, game::contract::kWalkableWallLayer);
    ro->transform().SetRotation(Quat::Identity());
    const Vec3 ledgeHit = probe + Vec3(0, 0.5f, 0);
    Seconds(0.3f);
    EXPECT_LT(AngleTo(onWall), 0.5f);
    EXPECT_GT(Distance(Position(), ledgeHit), 0.8f) << "not placed on the second wall";
    EXPECT_NEAR(Position().x, kWallFaceX, 0.1f);
}

TEST_F(WalkOnWallTest, LeavingTheWallRestoresGravityAndAMultiplierOfTwo) {
    BuildWall(game::contract::kWalkableWallLayer, 3.5f);
    Frames(1, kStep);
    ASSERT_TRUE(walk->CanWalkOnWall);
    Seconds(0.2f);  // in contact with the wall
    robot->transform().SetPositionAndRotation({-20, 3, 0}, onWall);
    Steps(2);
    EXPECT_FALSE(walk->CanWalkOnWall);
    EXPECT_TRUE(rb->useGravity);
    EXPECT_FLOAT_EQ(motor->m_GravityMultiplier, 2.0f) << "2, not the 3.5 the scene had set";
    EXPECT_TRUE(walk->once);
    // Upright, and facing the way it was going: it faced up the wall, so into it.
    EXPECT_LT(AngleTo(Quat::LookRotation(Vec3::Right())), 0.5f);
}

TEST_F(WalkOnWallTest, ContactEndsOnOtherLayersDoNotRelease) {
    BuildWall();
    Frames(1, kStep);
    ASSERT_TRUE(walk->CanWalkOnWall);
    SceneObject* street = scene().Find("Street");
    Collision c;
    c.gameObject = street;
    c.transform = &street->transform();
    walk->OnCollisionExit(c);
    EXPECT_TRUE(walk->CanWalkOnWall);
    EXPECT_FLOAT_EQ(motor->m_GravityMultiplier, 0.0f);
}

// A walk-up building like the city's (6 m deep, its west face at x = 3), the hero on the street
// 3 m in front of it facing it, at the game's real rates, driven only by the sticks.
class WallClimbTest : public HeroTest {
protected:
    static constexpr float kFace = 3.0f;
    game::WalkOnWall* walk = nullptr;
    SceneObject* ro = nullptr;
    float fastest = 0.0f;

    void BuildBuilding(float height) {
        Build({0, 0, 0}, 90.0f, [&](Scene& s) {
            Box(s, "WalkWall", {kFace + 3.0f, height * 0.5f, 0}, {6, height, 20}, game::contract::kWalkableWallLayer);
            ro = s.CreateObject("WallOrientation");
            ro->transform().SetRotation(Quat::LookRotation(Vec3::Up(), Vec3::Left()));
        }, 0.5f, &ro);
        walk = hero.walkOnWall;
    }
    // Runs frames with the stick at (x, y), keeping the highest speed seen, until `done` or
    // `seconds` have passed; answers whether `done` came.
    bool Drive(float x, float y, float seconds, const std::function<bool()>& done = nullptr) {
        Stick(x, y);
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            Frame();
            fastest = std::max(fastest, rb->velocity().Magnitude());
            if (done && done()) return true;
        }
        return !done;
    }
    bool OnWall() const { return walk->CanWalkOnWall; }
    Vec3 Forward() const { return robot->transform().forward(); }
    Vec3 Up() const { return robot->transform().up(); }
};

TEST_F(WallClimbTest, OnTheWallTheHeroWalksItsWallWalkAndItsStepsKeepPace) {
    BuildBuilding(30.0f);
    EXPECT_TRUE(InState("Grounded"));
    ASSERT_TRUE(Drive(0.0f, 1.0f, 3.0f, [&] { return OnWall(); }));
    Drive(0.0f, 1.0f, 0.5f);
    EXPECT_TRUE(InState("WallWalk"));
    audio().Clear();
    Drive(0.0f, 1.0f, 2.0f);
    ASSERT_TRUE(OnWall());
    EXPECT_TRUE(InState("WallWalk"));
    // A full stick climbs at the run's speed; the wall walk's strides quicken to match.
    const int steps = audio().CountPlayed("FootStepRight") + audio().CountPlayed("FootStepLeft");
    EXPECT_NEAR(steps, 2.0f * 2.0f * content::kHeroWallWalkPace, 2.0f);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(WallClimbTest, TheStickDrivesTheHeroUpAlongAndStillOnTheWall) {
    BuildBuilding(30.0f);
    ASSERT_TRUE(Drive(0.0f, 1.0f, 3.0f, [&] { return OnWall(); })) << "walked into the wall and onto it";
    const float caughtAt = Position().y;
    Drive(0.0f, 1.0f, 2.0f);
    ASSERT_TRUE(OnWall());
    EXPECT_NEAR(Position().x, kFace, 0.1f) << "on the face";
    EXPECT_GT(Position().y - caughtAt, 2.0f * content::kHeroRunSpeed * 0.7f) << "climbed at its own pace";
    EXPECT_LT(fastest, content::kHeroRunSpeed * 1.2f) << "never thrown";

    // Released, it stays where it is.
    Drive(0.0f, 0.0f, 0.3f);
    Vec3 at = Position();
    fastest = 0.0f;
    Drive(0.0f, 0.0f, 1.5f);
    EXPECT_LT(Distance(Position(), at), 0.05f);
    EXPECT_LT(fastest, 0.2f);
    EXPECT_TRUE(OnWall());

    // Turned a quarter, it walks along the wall.
    ASSERT_TRUE(Drive(1.0f, 0.0f, 2.0f, [&] { return std::fabs(Forward().y) < 0.1f; }));
    Drive(0.0f, 0.0f, 0.2f);
    at = Position();
    Drive(0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(OnWall());
    EXPECT_GT(std::fabs(Position().z - at.z), 2.0f);
    EXPECT_LT(std::fabs(Position().y - at.y), 0.3f);
    EXPECT_NEAR(Position().x, kFace, 0.1f);
    EXPECT_LT(fastest, content::kHeroRunSpeed * 1.2f);
}

TEST_F(WallClimbTest, ClimbingToTheTopStepsOntoTheRoofAndWalksOn) {
    const float height = 8.0f;
    BuildBuilding(height);
    ASSERT_TRUE(Drive(0.0f, 1.0f, 3.0f, [&] { return OnWall(); }));
    ASSERT_TRUE(Drive(0.0f, 1.0f, 4.0f, [&] { return !OnWall(); })) << "left the wall at the top";
    Drive(0.0f, 0.0f, 0.5f);
    EXPECT_NEAR(Position().y, height, 0.05f) << "on the roof";
    EXPECT_GT(Position().x, kFace);
    EXPECT_TRUE(motor->m_IsGrounded);
    EXPECT_GT(Up().y, 0.999f) << "upright";
    EXPECT_GT(Forward().x, 0.99f) << "facing on over the roof";
    EXPECT_LT(fastest, content::kHeroRunSpeed * 1.2f);
    const Vec3 at = Position();
    Drive(0.0f, 1.0f, 1.0f);
    EXPECT_GT(Position().x - at.x, 0.5f) << "walks on";
    EXPECT_NEAR(Position().y, height, 0.05f);
    EXPECT_FALSE(OnWall());
}

TEST_F(WallClimbTest, TurnedRoundOnTheWallTheHeroWalksDownAndBackOntoTheStreet) {
    BuildBuilding(30.0f);
    ASSERT_TRUE(Drive(0.0f, 1.0f, 3.0f, [&] { return OnWall(); }));
    Drive(0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(OnWall());
    ASSERT_GT(Position().y, 3.0f);
    ASSERT_TRUE(Drive(1.0f, 0.0f, 2.0f, [&] { return Forward().y < -0.97f; })) << "turned to face down";
    ASSERT_TRUE(Drive(0.0f, 1.0f, 5.0f, [&] { return !OnWall(); })) << "left the wall at the street";
    Drive(0.0f, 0.0f, 0.5f);
    EXPECT_NEAR(Position().y, 0.0f, 0.05f) << "on the street";
    EXPECT_LT(Position().x, kFace);
    EXPECT_TRUE(motor->m_IsGrounded);
    EXPECT_GT(Up().y, 0.999f);
    EXPECT_LT(Forward().x, -0.99f) << "facing away from the wall";
    EXPECT_LT(fastest, content::kHeroRunSpeed * 1.2f);
    const Vec3 at = Position();
    Drive(0.0f, 1.0f, 1.0f);
    EXPECT_LT(Position().x - at.x, -0.5f) << "walks away";
    EXPECT_FALSE(OnWall());
}

class WallWalkingTest : public HeroTest {
protected:
    game::WallWalking* walking = nullptr;
    void BuildAir(float yaw) {
        Build({0, 5, 0}, yaw, nullptr, 0.0f);
        walking = hero.wallWalking;
        hero.control->SetEnabled(false);  // nothing else moves the hero sideways
        walking->WalkingOnWall = true;
    }
};

struct WalkCase {
    float x, y;
    bool moves;
};

class WallWalkingSticks : public WallWalkingTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WallWalkingSticks, MovesOnlyForPositiveSticks) {
    const WalkCase c = GetParam();
    BuildAir(0.0f);
    Stick(c.x, c.y);
    Steps(1);
    Vec3 at = Position();
    Seconds(0.5f);
    Vec3 moved = Position() - at;
    EXPECT_NEAR(moved.z, c.moves ? walking->moveSpeed * 0.5f : 0.0f, 0.05f);
    EXPECT_NEAR(moved.x, 0.0f, 0.01f);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_GT(moved.y, 0.0f) << "pushed along its own up";
}

INSTANTIATE_TEST_SUITE_P(Sticks, WallWalkingSticks,
                         ::testing::Values(WalkCase{1, 0, true}, WalkCase{0, 1, true}, WalkCase{0.3f, -1, true},
                                           WalkCase{-1, 0, false}, WalkCase{0, -1, false}, WalkCase{0, 0, false}));

TEST_F(WallWalkingTest, TheWalkingDirectionIsAppliedInTheHerosOwnFrame) {
    BuildAir(90.0f);  // OriginPoint forward is world +X, read as the hero's local +X (world -Z)
    Stick(0, 1);
    Steps(1);
    Vec3 at = Position();
    Seconds(0.5f);
    Vec3 moved = Position() - at;
    EXPECT_NEAR(moved.z, -walking->moveSpeed * 0.5f, 0.05f);
    EXPECT_NEAR(moved.x, 0.0f, 0.01f);
}

TEST_F(WallWalkingTest, DoesNothingWithoutOriginPointOrFlag) {
    BuildAir(0.0f);
    walking->OriginPoint = nullptr;
    Stick(0, 1);
    Seconds(0.3f);
    EXPECT_TRUE(rb->useGravity);
    walking->OriginPoint = &robot->transform().Find("WallProbe")->gameObject();
    walking->WalkingOnWall = false;
    Seconds(0.3f);
    EXPECT_TRUE(rb->useGravity);
    EXPECT_NEAR(Position().z, 0.0f, 0.01f);
}

}  // namespace
