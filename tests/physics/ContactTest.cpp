// Contact and trigger callbacks: enter/exit pairs per touch, both sides, bodies on parents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/physics/PhysicsFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using physics_test::ContactLog;
using physics_test::PhysicsTest;
using Lines = std::vector<std::string>;

namespace {

TEST_F(PhysicsTest, ContactEnterAndExitArriveOncePerTouchOnBothSides) {
    SceneObject* ball = nullptr;
    SceneObject* floor = nullptr;
    MakeScene([&](Scene& s) {
        floor = Floor(s);
        floor->AddComponent<ContactLog>();
        ball = Ball(s, "Ball", {0, 2, 0});
        ball->AddComponent<ContactLog>();
    });
    auto* ballLog = ball->GetComponent<ContactLog>();
    auto* floorLog = floor->GetComponent<ContactLog>();
    Seconds(2.0f);  // lands, settles, sleeps
    EXPECT_EQ(ballLog->lines, Lines{"enter:Floor"});
    EXPECT_EQ(floorLog->lines, Lines{"enter:Ball"});

    // What the ball saw: the floor, no body, a normal pointing up at it, an impact from above.
    const Collision& c = ballLog->lastEnter;
    EXPECT_EQ(c.gameObject, floor);
    EXPECT_EQ(c.collider, floor->GetComponent<BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 3.0f) << "the floor comes at the falling ball from below";
    // The floor sees the opposite normal and the ball's body.
    EXPECT_NEAR(floorLog->lastEnter.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(floorLog->lastEnter.rigidbody, ball->GetComponent<RigidBody>());

    // Lift it off: one exit each; it falls back: one more enter each.
    ball->transform().SetPosition({0, 3, 0});
    Steps(2);
    EXPECT_EQ(ballLog->lines, (Lines{"enter:Floor", "exit:Floor"}));
    Seconds(2.0f);
    EXPECT_EQ(ballLog->lines, (Lines{"enter:Floor", "exit:Floor", "enter:Floor"}));
    EXPECT_EQ(floorLog->lines, (Lines{"enter:Ball", "exit:Ball", "enter:Ball"}));
}

TEST_F(PhysicsTest, ContactOfAChildColliderReachesTheBodyObjectToo) {
    SceneObject* root = nullptr;
    SceneObject* foot = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        root = s.CreateObject("Robot");
        root->transform().SetPosition({0, 2, 0});
        root->AddComponent<RigidBody>();
        root->AddComponent<ContactLog>();
        foot = s.CreateObject("Foot", &root->transform());
        foot->AddComponent<SphereCollider>().radius = 0.5f;
        foot->AddComponent<ContactLog>();
    });
    Seconds(1.5f);
    EXPECT_EQ(root->GetComponent<ContactLog>()->lines, Lines{"enter:Floor"});
    EXPECT_EQ(foot->GetComponent<ContactLog>()->lines, Lines{"enter:Floor"});
}

TEST_F(PhysicsTest, BodiesPassThroughTriggersAndBothSidesHearEnterAndExit) {
    SceneObject* ball = nullptr;
    SceneObject* zone = nullptr;
    MakeScene([&](Scene& s) {
        zone = Box(s, "Zone", {0, 5, 0}, {4, 1, 4}, 0, true);
        zone->AddComponent<ContactLog>();
        ball = Ball(s, "Ball", {0, 8, 0});
        ball->AddComponent<ContactLog>();
    });
    Seconds(2.0f);  // falls through the zone
    EXPECT_LT(ball->transform().position().y, 0.0f);
    EXPECT_EQ(zone->GetComponent<ContactLog>()->lines, (Lines{"tenter:Ball", "texit:Ball"}));
    EXPECT_EQ(ball->GetComponent<ContactLog>()->lines, (Lines{"tenter:Zone", "texit:Zone"}));
}

TEST_F(PhysicsTest, TriggerOnAFallingBodyHearsTheStaticGroundItReaches) {
    SceneObject* wreck = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        Box(s, "Roof", {30, 10, 0}, {2, 1, 2});  // far away: never touched
        wreck = s.CreateObject("Wreck");
        wreck->transform().SetPosition({0, 3, 0});
        auto& sensor = wreck->AddComponent<BoxCollider>();
        sensor.isTrigger = true;
        sensor.size = {1.2f, 1.2f, 1.2f};
        wreck->AddComponent<SphereCollider>().radius = 0.5f;
        wreck->AddComponent<RigidBody>();
        wreck->AddComponent<ContactLog>();
    });
    Seconds(1.5f);
    // The solid sphere lands; the slightly larger trigger box overlaps the floor first.
    EXPECT_EQ(wreck->GetComponent<ContactLog>()->lines, (Lines{"tenter:Floor", "enter:Floor"}));
}

TEST_F(PhysicsTest, KinematicBodyMovedIntoATriggerIsReported) {
    SceneObject* mover = nullptr;
    SceneObject* zone = nullptr;
    MakeScene([&](Scene& s) {
        zone = Box(s, "Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        zone->AddComponent<ContactLog>();
        mover = Ball(s, "Mover", {5, 0, 0});
        mover->GetComponent<RigidBody>()->isKinematic = true;
        // A static collider and a body-less trigger never pair with the zone.
        Box(s, "Wall", {0, 0, 0.5f}, {1, 1, 1});
        Box(s, "OtherZone", {0, 0, -0.5f}, {1, 1, 1}, 0, true);
    });
    Steps(2);
    EXPECT_TRUE(zone->GetComponent<ContactLog>()->lines.empty());
    mover->transform().SetPosition({0.5f, 0, 0});
    Steps(2);
    EXPECT_EQ(zone->GetComponent<ContactLog>()->lines, Lines{"tenter:Mover"});
    mover->transform().SetPosition({6, 0, 0});
    Steps(2);
    EXPECT_EQ(zone->GetComponent<ContactLog>()->lines, (Lines{"tenter:Mover", "texit:Mover"}));
}

TEST_F(PhysicsTest, ADisabledOrDestroyedColliderEndsItsPairsWithoutAnExit) {
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    SceneObject* floor = nullptr;
    MakeScene([&](Scene& s) {
        floor = Floor(s);
        floor->AddComponent<ContactLog>();
        a = Ball(s, "A", {0, 0.5f, 0});
        a->GetComponent<RigidBody>()->constraints = kFreezePosition;  // stays put without its collider
        b = Ball(s, "B", {3, 0.5f, 0});
    });
    Seconds(0.5f);
    auto* log = floor->GetComponent<ContactLog>();
    // Pairs of one step come in handle order, and handles are reused: either may come first.
    EXPECT_THAT(log->lines, testing::UnorderedElementsAre("enter:A", "enter:B"));
    const Lines before = log->lines;
    a->GetComponent<SphereCollider>()->SetEnabled(false);
    SceneObject::Destroy(b);
    Seconds(0.5f);
    EXPECT_EQ(log->lines, before);
    EXPECT_EQ(Scene::Active()->GetSystem<PhysicsWorld>().touchingPairCount(), 0);
    // Enabled again it touches anew.
    a->GetComponent<SphereCollider>()->SetEnabled(true);
    Seconds(0.5f);
    Lines again = before;
    again.push_back("enter:A");
    EXPECT_EQ(log->lines, again);
}

// Throws from its contact callback; the engine logs it and the others still hear theirs.
class Thrower : public Component {
public:
    void OnCollisionEnter(const Collision&) override { throw MissingReference("Target"); }
};

TEST_F(PhysicsTest, AThrowingReceiverDoesNotStopTheOthers) {
    testing_support::ExpectErrorLine("MissingReference in Ball (Thrower.OnCollisionEnter): Target");
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        ball = Ball(s, "Ball", {0, 1, 0});
        ball->AddComponent<Thrower>();
        ball->AddComponent<ContactLog>();
    });
    Seconds(1.0f);
    EXPECT_EQ(ball->GetComponent<ContactLog>()->lines, Lines{"enter:Floor"});
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "MissingReference in Ball (Thrower.OnCollisionEnter): Target"));
}

}  // namespace
