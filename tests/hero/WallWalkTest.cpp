// Walking on walls of the walkable layer (snap, local pull, release on contact exit) and the
// flag-driven wall walk, on real physics.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collision.h"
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
    void BuildWall(int wallLayer = content::kWalkableWallLayer, float multiplier = 2.0f) {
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
            wall = Box(s, "Wall", ahead * (kWallFaceX + 0.3f) + Vec3{0, 5, 0}, size, content::kWalkableWallLayer);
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
    BuildWall(content::kStickWallLayer);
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
    Box(scene(), "Ledge", probe + Vec3(0, 0.6f, 0), {0.6f, 0.2f, 2}, content::kWalkableWallLayer);
    ro->transform().SetRotation(Quat::Identity());
    const Vec3 ledgeHit = probe + Vec3(0, 0.5f, 0);
    Seconds(0.3f);
    EXPECT_LT(AngleTo(onWall), 0.5f);
    EXPECT_GT(Distance(Position(), ledgeHit), 0.8f) << "not placed on the second wall";
    EXPECT_NEAR(Position().x, kWallFaceX, 0.1f);
}

TEST_F(WalkOnWallTest, LeavingTheWallRestoresGravityAndAMultiplierOfTwo) {
    BuildWall(content::kWalkableWallLayer, 3.5f);
    Frames(1, kStep);
    ASSERT_TRUE(walk->CanWalkOnWall);
    Seconds(0.2f);  // in contact with the wall
    robot->transform().SetPositionAndRotation({-20, 3, 0}, onWall);
    Steps(2);
    EXPECT_FALSE(walk->CanWalkOnWall);
    EXPECT_TRUE(rb->useGravity);
    EXPECT_FLOAT_EQ(motor->m_GravityMultiplier, 2.0f) << "2, not the 3.5 the scene had set";
    EXPECT_TRUE(walk->once);
    EXPECT_LT(AngleTo(Quat::Identity()), 0.5f);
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
