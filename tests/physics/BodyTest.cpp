// Rigid bodies under gravity, forces, switches, constraints, teleports and shape changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/ConstantForce.h"
#include "engine/physics/HingeJoint.h"
#include "tests/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {

TEST_F(PhysicsTest, BodyFallsUnderGravityAndRestsOnTheFloor) {
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        ball = Ball(s, "Ball", {0, 10, 0});
    });
    auto* rb = ball->GetComponent<RigidBody>();
    // At 0.02 s a step this is 25 steps. The ball is still well above the floor, so the two checks
    // below see free fall only.
    Seconds(0.5f);
    // Free fall: v = g t, y = y0 + g t² / 2 (semi-implicit Euler is within a step of it).
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);
    // The exact height is 8.77 m. Updating velocity before position drops the ball about g t dt /
    // 2 = 0.05 m further, which the 0.12 m tolerance takes in.
    EXPECT_NEAR(ball->transform().position().y, 10.0f - 0.5f * 9.81f * 0.25f, 0.12f);
    // The whole fall of 9.5 m takes about 1.4 s, so by 3.5 s the ball has had some two seconds to
    // settle.
    Seconds(3.0f);
    // The rest height is the ball's radius: its centre stays 0.5 m above a floor whose top is at y
    // = 0.
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
}

TEST_F(PhysicsTest, KinematicAndGravitySwitches) {
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) { ball = Ball(s, "Ball", {0, 50, 0}); });
    auto* rb = ball->GetComponent<RigidBody>();

    rb->isKinematic = true;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ball->transform().position().y, 50.0f) << "a kinematic body is not moved by gravity";

    rb->isKinematic = false;
    // Half a second from rest gives -4.9 m/s and a drop of about 1.2 m. Had gravity built up speed
    // while the body was kinematic, the velocity would read about -9.8 instead.
    Seconds(0.5f);
    EXPECT_LT(ball->transform().position().y, 49.0f);
    EXPECT_NEAR(rb->velocity().y, -4.9f, 0.1f);

    // Without gravity the body keeps its velocity.
    rb->useGravity = false;
    Vec3 v = rb->velocity();
    Seconds(0.5f);
    // A single step of gravity would add 0.2 m/s, twenty times the tolerance, so even one step too
    // many shows here.
    EXPECT_NEAR(rb->velocity().y, v.y, 0.01f);

    // Gravity comes back along with the kinematic switch, and the body still carries about 4.9 m/s
    // downwards. The height check below therefore shows that neither gravity nor leftover speed
    // moves a kinematic body.
    rb->useGravity = true;
    rb->isKinematic = true;
    float y = ball->transform().position().y;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ball->transform().position().y, y);
}

TEST_F(PhysicsTest, GravityCanBeChangedForTheScene) {
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) { ball = Ball(s, "Ball", {0, 50, 0}); });
    EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
    // Set after MakeScene because a new scene starts from the default, as the end of this test
    // checks. A change made earlier would be lost.
    Physics::SetGravity({0, 0, 5});
    Seconds(1.0f);
    auto* rb = ball->GetComponent<RigidBody>();
    EXPECT_NEAR(rb->velocity().z, 5.0f, 0.05f);
    // The new vector replaces the old one rather than adding to it: after a second the default
    // pull would have left about -9.8 here.
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.01f);
    // A new scene starts with the default again.
    MakeScene();
    EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) { ball = Ball(s, "Ball", {0, 100, 0}); });
    auto* rb = ball->GetComponent<RigidBody>();
    Seconds(0.5f);
    float vy = rb->velocity().y;
    // Only the transform is written, never the body. The next step has to notice the new pose and
    // take it over, or the body would write its old position back.
    ball->transform().SetPosition({20, 100, -3});
    Steps(1);
    EXPECT_NEAR(ball->transform().position().x, 20.0f, 1e-4f);
    EXPECT_NEAR(ball->transform().position().z, -3.0f, 1e-4f);
    // The step adds gravity first and then moves with the new speed: about -4.9 - 0.2 = -5.1 m/s,
    // so the ball ends 0.10 m below 100. Had the teleport cleared the velocity, it would end only
    // 4 mm below, outside the tolerance.
    EXPECT_NEAR(ball->transform().position().y, 100.0f + (vy - 9.81f * kStep) * kStep, 0.01f);
    EXPECT_NEAR(rb->velocity().y, vy - 9.81f * kStep, 0.01f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step for (2, 0, 0) on a 4 kg body
    };
    // With a 0.02 s step the four results are 0.01, 0.04, 0.5 and 2 m/s. They all differ by far
    // more than the tolerance, so a mode that wrongly used or skipped the mass or the step time
    // cannot pass as another.
    for (Case c : {Case{ForceMode::Force, 2.0f / 4.0f * kStep}, Case{ForceMode::Acceleration, 2.0f * kStep},
                   Case{ForceMode::Impulse, 2.0f / 4.0f}, Case{ForceMode::VelocityChange, 2.0f}}) {
        // Each mode gets a new scene, so the body starts at rest and the speed read is the speed
        // gained.
        SceneObject* ball = nullptr;
        MakeScene([&](Scene& s) { ball = Ball(s, "Ball", {0, 0, 0}); });
        auto* rb = ball->GetComponent<RigidBody>();
        rb->mass = 4.0f;
        rb->useGravity = false;
        Steps(1);
        rb->AddForce({2, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << "mode " << static_cast<int>(c.mode);
        // Forces do not carry over to the next step.
        Steps(1);
        // A force applied a second time would double the value, for example 0.02 instead of 0.01
        // m/s in Force mode.
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << "mode " << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, RelativeForceUsesTheBodyFrame) {
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) { ball = Ball(s, "Ball", {0, 0, 0}); });
    ball->transform().SetRotation(Quat::Euler(0, 90, 0));  // +Z turns to +X
    auto* rb = ball->GetComponent<RigidBody>();
    rb->useGravity = false;
    // With rotation frozen, the body's frame stays at the 90 degrees set above until the push is
    // applied.
    rb->constraints = kFreezeRotation;
    Steps(1);
    // VelocityChange leaves out mass and step time, so the 3 arrives unscaled and only its
    // direction is under test. Read in the world frame, it would show up in z instead of x.
    rb->AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, ConstantForcePushesEveryStepInWorldOrLocalFrame) {
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    SceneObject* off = nullptr;
    MakeScene([&](Scene& s) {
        a = Ball(s, "World", {0, 0, 0});
        a->AddComponent<ConstantForce>().force = {0, 0, 2};
        b = Ball(s, "Local", {10, 0, 0});
        b->transform().SetRotation(Quat::Euler(0, 90, 0));
        // This ball is turned 90 degrees about Y, so its local +Z push must come out along world
        // +X.
        b->AddComponent<ConstantForce>().relativeForce = {0, 0, 2};
        off = Ball(s, "Off", {20, 0, 0});
        off->AddComponent<ConstantForce>().force = {0, 0, 2};
        for (SceneObject* o : {a, b, off}) {
            o->GetComponent<RigidBody>()->useGravity = false;
            // A ball that turned would swing its local push round with it, and the final velocity
            // would no longer lie along one axis.
            o->GetComponent<RigidBody>()->constraints = kFreezeRotation;
        }
    });
    // Switched off before the first step, since the check at the end asks for exactly zero and one
    // step of the force would already leave 0.04 m/s.
    off->GetComponent<ConstantForce>()->SetEnabled(false);
    Seconds(1.0f);
    // 2 N on 1 kg for 1 s.
    EXPECT_NEAR(a->GetComponent<RigidBody>()->velocity().z, 2.0f, 0.01f);
    EXPECT_NEAR(b->GetComponent<RigidBody>()->velocity().x, 2.0f, 0.01f);
    EXPECT_NEAR(b->GetComponent<RigidBody>()->velocity().z, 0.0f, 0.01f);
    EXPECT_EQ(off->GetComponent<RigidBody>()->velocity(), Vec3::Zero());
}

TEST_F(PhysicsTest, FrozenRotationIgnoresTorqueFromOffCentreHits) {
    SceneObject* free = nullptr;
    SceneObject* frozen = nullptr;
    MakeScene([&](Scene& s) {
        free = Ball(s, "Free", {0, 0, 0});
        frozen = Ball(s, "Frozen", {10, 0, 0});
        // The three axis flags are combined by hand here, where other tests use kFreezeRotation,
        // so the single bits are exercised as well.
        frozen->GetComponent<RigidBody>()->constraints = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
        for (SceneObject* o : {free, frozen}) o->GetComponent<RigidBody>()->useGravity = false;
    });
    Steps(1);
    for (SceneObject* o : {free, frozen}) {
        Vec3 p = o->transform().position();
        // The push along +Z acts 0.5 m out along +X, which makes an angular impulse of 0.5 about
        // the Y axis. The free ball must spin from it; the frozen one must gain exactly none.
        o->GetComponent<RigidBody>()->AddForceAtPosition({0, 0, 1}, p + Vec3(0.5f, 0, 0), ForceMode::Impulse);
    }
    Seconds(0.5f);
    EXPECT_GT(free->GetComponent<RigidBody>()->angularVelocity().Magnitude(), 0.5f);
    EXPECT_GT(Angle(free->transform().rotation(), Quat::Identity()), 5.0f);
    EXPECT_EQ(frozen->GetComponent<RigidBody>()->angularVelocity(), Vec3::Zero());
    EXPECT_LT(Angle(frozen->transform().rotation(), Quat::Identity()), 1e-3f);
    // Both still get the linear push.
    EXPECT_NEAR(frozen->GetComponent<RigidBody>()->velocity().z, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, CapsuleHeightAndCentreChangesTakeEffect) {
    SceneObject* hero = nullptr;
    CapsuleCollider* capsule = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        hero = s.CreateObject("Hero");
        capsule = &hero->AddComponent<CapsuleCollider>();
        // Height 2 around a centre at y = 1 spans 0 to 2. The object's origin is at the feet, and
        // a ray from above meets the top at 2.
        capsule->height = 2.0f;
        capsule->radius = 0.3f;
        capsule->center = {0, 1, 0};
        hero->AddComponent<RigidBody>().constraints = kFreezeRotation;
    });
    Seconds(0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::Down(), hit));
    // The floor lies under the capsule, so the collider is compared too: the ray must stop at the
    // capsule.
    EXPECT_EQ(hit.collider, capsule);
    EXPECT_NEAR(hit.point.y, 2.0f, 0.02f);

    // Crouch: half the height, half the centre. Queries see it from the next frame phase, or at
    // once after SyncTransforms; the body stays on the floor.
    capsule->height *= 0.5f;
    // Height and centre have to change together. Height 1 around y = 0.5 spans 0 to 1 and keeps
    // the feet in place; with the centre left at 1 the capsule would span 0.5 to 1.5 and drop.
    capsule->center = capsule->center * 0.5f;
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);
    // A further second of simulation shows that the body neither sinks nor is thrown up by its new
    // shape.
    Seconds(1.0f);
    EXPECT_NEAR(hero->transform().position().y, 0.0f, 0.03f);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 0.03f);
}

TEST_F(PhysicsTest, ChildCollidersJoinTheParentBody) {
    SceneObject* root = nullptr;
    BoxCollider* part = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        root = s.CreateObject("Crate");
        root->transform().SetPosition({0, 3, 0});
        SceneObject* child = s.CreateObject("Part", &root->transform());
        child->transform().SetLocalPosition({0, -0.5f, 0});
        part = &child->AddComponent<BoxCollider>();
        root->AddComponent<RigidBody>();
    });
    // The collider sits on the child and was added before the root had a body, so the link has to
    // be found upwards and regardless of the order in which the two were added.
    EXPECT_EQ(part->attachedRigidbody(), root->GetComponent<RigidBody>());
    Seconds(3.0f);
    // The child box (1 m, 0.5 m below the root) rests on the floor: root at y = 1.
    EXPECT_NEAR(root->transform().position().y, 1.0f, 0.03f);
    // Neither the static floor nor the child counts as a body of its own.
    EXPECT_EQ(Scene::Active()->GetSystem<PhysicsWorld>().bodyCount(), 1);
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherPassThrough) {
    SceneObject* ghost = nullptr;
    SceneObject* solid = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s)->SetLayer(9);
        ghost = Ball(s, "Ghost", {0, 2, 0}, 8);
        solid = Ball(s, "Solid", {3, 2, 0}, 7);
    });
    Physics::IgnoreLayerCollision(8, 9);
    // The pair was set as (8, 9) and is read as (9, 8): the rule holds in both directions.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(MaskHasLayer(Physics::GetLayerCollisionMask(8), 9));
    Seconds(1.5f);
    // In 1.5 s a free fall covers about 11 m, so a ghost that passes through is far below -2 by
    // now.
    EXPECT_LT(ghost->transform().position().y, -2.0f);
    // Layer 7 is not part of the ignored pair, so this ball must still land on the same floor.
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.03f);
}

// A shot flying along +X from x = 0.3 on layer 8, without gravity, with one sphere collider.
SceneObject* Shot(Scene& s, float radius, bool trigger, CollisionDetectionMode mode, physics_test::ContactLog*& log) {
    SceneObject* shot = s.CreateObject("Shot");
    // The tunnelling test ignores the pair 8 and 9, and the shot is the layer 8 half of it.
    shot->SetLayer(8);
    shot->transform().SetPosition({0.3f, 0, 0});
    auto& ball = shot->AddComponent<SphereCollider>();
    ball.radius = radius;
    ball.isTrigger = trigger;
    auto& rb = shot->AddComponent<RigidBody>();
    rb.useGravity = false;
    rb.collisionDetectionMode = mode;
    // The log belongs to the shot, and the pointer handed back through the reference is good only
    // as long as the shot exists.
    log = &shot->AddComponent<physics_test::ContactLog>();
    return shot;
}

// The shot, after its flight: stopped against the wall at x = 5 (its contact `line` logged), or
// flown on past `beyond`.
void ExpectShotStopsAtWall(SceneObject& shot, const physics_test::ContactLog& log, bool stopped, const char* line,
                           float beyond) {
    const float x = shot.transform().position().x;
    if (stopped) {
        // The wall is 0.5 m thick around x = 5, so its near face is at 4.75. The shot's centre
        // must stay on this side of it; the lower limit of 4 leaves room for the radius and a
        // small rebound.
        EXPECT_LT(x, 4.76f);
        EXPECT_GT(x, 4.0f);
        // The whole line must match, so a collision entry ("enter:") does not pass for a trigger
        // entry ("tenter:"), or the other way round.
        EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end());
    } else {
        EXPECT_GT(x, beyond);
    }
}

// A 5 cm ball at 60 m/s moves 1.2 m a step: a 0.5 m wall lies between two of its poses. Only a
// continuous body is stopped by it, and only by what it collides with.
TEST_F(PhysicsTest, ContinuousBodiesDoNotTunnelThroughThinWalls) {
    struct Case {
        const char* what;
        CollisionDetectionMode mode;
        bool trigger;
        bool ignoredLayer;
        bool stopped;
    };
    const Case cases[] = {
        {"continuous, solid wall", CollisionDetectionMode::Continuous, false, false, true},
        {"discrete, solid wall", CollisionDetectionMode::Discrete, false, false, false},
        {"continuous, trigger wall", CollisionDetectionMode::Continuous, true, false, false},
        {"continuous, wall on an ignored layer", CollisionDetectionMode::Continuous, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* shot = nullptr;
        physics_test::ContactLog* log = nullptr;
        MakeScene([&](Scene& s) {
            Box(s, "Wall", {5, 0, 0}, {0.5f, 4, 4}, c.ignoredLayer ? 9 : 0, c.trigger)->SetStatic(true);
            shot = Shot(s, 0.05f, false, c.mode, log);
        });
        // Walls of the other cases stand on layer 0, so this pair concerns only the case that puts
        // its wall on layer 9.
        if (c.ignoredLayer) Physics::IgnoreLayerCollision(8, 9);
        Steps(1);
        shot->GetComponent<RigidBody>()->SetVelocity({60, 0, 0});
        Seconds(0.5f);
        // Unhindered, the shot gets to 0.3 + 60 * 0.5 = 30.3 m, well past the 20 m asked of those
        // that fly on.
        ExpectShotStopsAtWall(*shot, *log, c.stopped, "enter:Wall", 20.0f);
    }
}

// A shot whose only collider is a trigger (an enemy's bullet) is swept too: a wall ahead stops it
// where its trigger meets the wall. Out of a body it begins the step inside (a crowd it flies
// through) it passes on, rather than being held inside.
TEST_F(PhysicsTest, AShotOfTriggersOnlyStopsAtAWallAheadAndPassesOutOfWhatItStartsIn) {
    enum class Inside { Nothing, Box, Capsule, Ball };
    struct Case {
        const char* what;
        Inside inside;  // the solid the shot starts in
        bool wallAhead;
        bool stopped;
    };
    // The last case joins both rules: letting the shot out of the ball it starts in must not
    // switch the sweep off for the wall further on.
    const Case cases[] = {
        {"a wall ahead", Inside::Nothing, true, true},
        {"starting in a box", Inside::Box, false, false},
        {"starting in a capsule", Inside::Capsule, false, false},
        {"starting in a ball, a wall ahead", Inside::Ball, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* shot = nullptr;
        physics_test::ContactLog* log = nullptr;
        MakeScene([&](Scene& s) {
            if (c.wallAhead) Box(s, "Wall", {5, 0, 0}, {0.5f, 4, 4})->SetStatic(true);
            // The object is made in every case, but with Inside::Nothing it gets no collider, so
            // there is nothing to start in.
            SceneObject* body = s.CreateObject("Body");
            // The same point Shot uses, which puts the shot at the centre of the solid, fully
            // inside it: its radius is 0.15 against a half width of 0.5.
            body->transform().SetPosition({0.3f, 0, 0});
            if (c.inside == Inside::Box) body->AddComponent<BoxCollider>().size = {1, 2, 1};
            if (c.inside == Inside::Capsule) body->AddComponent<CapsuleCollider>().radius = 0.5f;
            if (c.inside == Inside::Ball) body->AddComponent<SphereCollider>().radius = 0.5f;
            shot = Shot(s, 0.15f, true, CollisionDetectionMode::Continuous, log);
        });
        Steps(1);
        shot->GetComponent<RigidBody>()->SetVelocity({40, 0, 0});
        Seconds(0.5f);
        // The shot's collider is a trigger, so meeting the wall is logged as a trigger entry. In
        // free flight it would reach 0.3 + 40 * 0.5 = 20.3 m, hence the limit of 15.
        ExpectShotStopsAtWall(*shot, *log, c.stopped, "tenter:Wall", 15.0f);
    }
}

// A continuous body that the sweep stops must end on the surface, at rest against it, from any
// height: a capsule whose origin is its bottom (as a character's feet) and a centred ball, on a
// street and on a roof.
TEST_F(PhysicsTest, ContinuousBodiesLandOnTheSurfaceFromAnyHeight) {
    struct Shape {
        const char* what;
        // The value also selects the shape: exactly 0 builds the capsule, anything else a ball
        // with this radius.
        float bottom;  // the shape's lowest point below the origin
    };
    const Shape shapes[] = {{"capsule on its feet", 0.0f}, {"ball", 0.25f}};
    const float surfaces[] = {0.0f, 30.0f};  // a street, a roof
    // The greatest height gives about 44 m/s at impact, or nearly 0.9 m a step, which is more than
    // the ball's 0.5 m diameter. From 6 m it is about 11 m/s, or 0.2 m a step.
    const float heights[] = {6.0f, 12.0f, 24.0f, 45.0f, 100.0f};
    for (const Shape& shape : shapes)
        for (float top : surfaces)
            for (float h : heights) {
                SCOPED_TRACE(std::string(shape.what) + " onto y " + std::to_string(top) + " from " +
                             std::to_string(h) + " m");
                SceneObject* body = nullptr;
                physics_test::ContactLog* log = nullptr;
                MakeScene([&](Scene& s) {
                    Floor(s, 0.0f, "Street", {200, 1, 200});
                    // Centred at half its height, the box reaches from the street up to `top`: for
                    // 30 it spans y = 0 to 30. At street level no box is made and the floor itself
                    // is the surface.
                    if (top > 0) Box(s, "Roof", {0, top * 0.5f, 0}, {20, top, 20})->SetStatic(true);
                    body = s.CreateObject("Faller");
                    // Adding `bottom` makes the gap under the shape exactly h: the ball above the
                    // roof with h = 6 starts at 30 + 0.25 + 6 = 36.25.
                    body->transform().SetPosition({0, top + shape.bottom + h, 0});
                    if (shape.bottom == 0.0f) {
                        auto& c = body->AddComponent<CapsuleCollider>();
                        c.radius = 0.3f;
                        c.height = 1.8f;
                        // Half of the 1.8 m height, so the lowest point is at the origin, as
                        // `bottom` = 0 states.
                        c.center = {0, 0.9f, 0};
                    } else {
                        body->AddComponent<SphereCollider>().radius = shape.bottom;
                    }
                    auto& rb = body->AddComponent<RigidBody>();
                    // A capsule that tipped over would not rest with its origin on the surface,
                    // and the height check would fail for the wrong reason.
                    rb.constraints = kFreezeRotation;
                    rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
                    log = &body->AddComponent<physics_test::ContactLog>();
                });
                auto* rb = body->GetComponent<RigidBody>();
                // The fall lasts sqrt(2h / g), about 1.1 s from 6 m and 4.5 s from 100 m. The
                // extra half second is for settling.
                FramesFor(std::sqrt(2.0f * h / 9.81f) + 0.5f);
                const float rest = top + shape.bottom;
                EXPECT_NEAR(body->transform().position().y, rest, 0.03f);
                EXPECT_LT(rb->velocity().Magnitude(), 0.3f) << "its fall stopped";
                const std::string surface = top > 0 ? "enter:Roof" : "enter:Street";
                EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), surface), log->lines.end());
                // A second look after another second, with a tighter speed limit, catches a body
                // that creeps into the surface or keeps bouncing.
                FramesFor(1.0f);
                EXPECT_NEAR(body->transform().position().y, rest, 0.03f) << "and stays there";
                EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
            }
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesBodies) {
    SceneObject* pusher = nullptr;
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        pusher = s.CreateObject("Pusher");
        pusher->transform().SetPosition({-2, 0.5f, 0});
        pusher->AddComponent<BoxCollider>();
        pusher->AddComponent<RigidBody>().isKinematic = true;
        ball = Ball(s, "Ball", {0, 0.5f, 0});
    });
    Seconds(0.5f);
    auto* rb = pusher->GetComponent<RigidBody>();
    for (int i = 0; i < 50; ++i) {
        // The target is built on the position the last step reached, so one step has to follow
        // each move for the distances to add up.
        rb->MovePosition(rb->position() + Vec3(0.05f, 0, 0));
        Steps(1);
    }
    // Fifty moves of 0.05 m make 2.5 m, from -2 to 0.5.
    EXPECT_NEAR(pusher->transform().position().x, 0.5f, 1e-3f);
    EXPECT_GT(ball->transform().position().x, 0.9f) << "the ball is pushed ahead of the box";
    // Gravity and contact with the floor and the ball must leave a kinematic body's height alone.
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, DisabledBodyKeepsItsVelocityUntilEnabledAgain) {
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) { ball = Ball(s, "Ball", {0, 50, 0}); });
    auto* rb = ball->GetComponent<RigidBody>();
    // Without gravity the velocity set below is the only thing that moves the ball, so distances
    // follow directly from it.
    rb->useGravity = false;
    rb->SetVelocity({1, 0, 0});
    Seconds(0.5f);
    ball->SetActive(false);
    Vec3 at = ball->transform().position();
    Seconds(0.5f);
    EXPECT_EQ(ball->transform().position(), at);
    // A deactivated object's body leaves the physics world altogether; it is not merely held
    // still.
    EXPECT_EQ(Scene::Active()->GetSystem<PhysicsWorld>().bodyCount(), 0);
    ball->SetActive(true);
    Seconds(0.5f);
    // At 1 m/s half a second gives 0.5 m. A velocity lost while disabled would leave the ball at
    // `at`.
    EXPECT_NEAR(ball->transform().position().x, at.x + 0.5f, 0.02f);

    // A velocity set while it is disabled is the one it comes back with.
    ball->SetActive(false);
    rb->SetVelocity({0, 0, 2});
    EXPECT_EQ(rb->velocity(), Vec3(0, 0, 2));
    ball->SetActive(true);
    at = ball->transform().position();
    Seconds(0.5f);
    // No movement in x shows that the new velocity replaced the old one; in z, 2 m/s for half a
    // second gives 1 m.
    EXPECT_NEAR(ball->transform().position().x, at.x, 0.02f);
    EXPECT_NEAR(ball->transform().position().z, at.z + 1.0f, 0.02f);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, HingeJointSwingsABodyAroundItsAnchorUntilRemoved) {
    SceneObject* bob = nullptr;
    SceneObject* post = nullptr;
    MakeScene([&](Scene& s) {
        bob = Ball(s, "Bob", {2, 5, 0});
        auto& j = bob->AddComponent<HingeJoint>();
        j.anchor = {-2, 0, 0};  // the world point (0, 5, 0)
        j.axis = {0, 0, 1};
        // A second pendulum hangs from a kinematic post through a connected body.
        post = s.CreateObject("Post");
        post->transform().SetPosition({10, 5, 0});
        post->AddComponent<SphereCollider>().radius = 0.1f;
        // The post needs its body before the second joint is set up, since connectedBody is looked
        // up from it below.
        post->AddComponent<RigidBody>().isKinematic = true;
        SceneObject* bob2 = Ball(s, "Bob2", {12, 5, 0});
        auto& j2 = bob2->AddComponent<HingeJoint>();
        // Local to the second ball at (12, 5, 0), this is the world point (10, 5, 0), the centre
        // of the post.
        j2.anchor = {-2, 0, 0};
        j2.axis = {0, 0, 1};
        j2.connectedBody = post->GetComponent<RigidBody>();
    });
    SceneObject* bob2 = Scene::Active()->Find("Bob2");
    auto* joint = bob->GetComponent<HingeJoint>();
    float lowest = 5.0f;
    // These 75 steps are 1.5 s. A 2 m pendulum let go level with its anchor needs roughly 0.85 s
    // to reach the bottom, so it passes the lowest point within the loop.
    for (int i = 0; i < 75; ++i) {
        Steps(1);
        // Checked after every step, so a joint that stretches briefly in mid-swing is caught, not
        // only one that ends up wrong.
        EXPECT_NEAR(Distance(bob->transform().position(), {0, 5, 0}), 2.0f, 0.05f);
        EXPECT_NEAR(Distance(bob2->transform().position(), {10, 5, 0}), 2.0f, 0.05f);
        EXPECT_NEAR(bob->transform().position().z, 0.0f, 1e-3f) << "swings in its plane";
        lowest = std::min(lowest, bob->transform().position().y);
    }
    EXPECT_TRUE(joint->isFormed());
    // The lowest possible point is 5 - 2 = 3.
    EXPECT_LT(lowest, 3.2f) << "it swung down under the anchor";
    // The sign depends on the axis and the direction of the swing, so only the size is compared.
    // The joint has to be read before it is destroyed below.
    EXPECT_GT(std::fabs(joint->angle()), 30.0f);
    // Removing the joint lets it fly off on its own.
    SceneObject::Destroy(joint);
    Seconds(1.0f);
    EXPECT_GT(Distance(bob->transform().position(), {0, 5, 0}), 3.0f);
    // Disabling the connected body lets the other one go too.
    post->GetComponent<RigidBody>()->SetEnabled(false);
    Seconds(1.0f);
    EXPECT_GT(Distance(bob2->transform().position(), {10, 5, 0}), 3.0f);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, BodyAddedAtRunTimeTakesOverTheObjectsCollidersAndItsImpulses) {
    SceneObject* drone = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        drone = Box(s, "Drone", {0, 5, 0}, {1, 1, 1});
    });
    Seconds(0.2f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vec3::Down(), hit));
    EXPECT_EQ(hit.rigidbody, nullptr) << "static until it gets a body";
    // As a shot-down drone: a body appears and is kicked in its own frame.
    drone->transform().SetRotation(Quat::Euler(0, 90, 0));
    auto& rb = drone->AddComponent<RigidBody>();
    // Both impulses are given before the new body has seen a step, so they must be kept until it
    // joins the world. The object has just been turned by 90 degrees, so its local +Z is world +X
    // and 3 N s on 1 kg gives 3 m/s there.
    rb.AddRelativeForce({0, 0, 3}, ForceMode::Impulse);
    rb.AddRelativeTorque({3, 0, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, 3.0f, 0.05f);
    EXPECT_GT(rb.angularVelocity().Magnitude(), 0.1f);
    // The drone is moving now, so the ray starts above its current position rather than above the
    // place where it was made.
    ASSERT_TRUE(Physics::Raycast(drone->transform().position() + Vec3(0, 5, 0), Vec3::Down(), hit));
    EXPECT_EQ(hit.rigidbody, &rb);
    Seconds(3.0f);
    EXPECT_LT(drone->transform().position().y, 1.0f) << "it fell to the floor";
    EXPECT_GT(drone->transform().position().y, 0.3f) << "and did not fall through";
    // Removing the body leaves a static collider where it lies.
    SceneObject::Destroy(&rb);
    // One step lets the removal take effect before the pose is read. From here on `rb` refers to a
    // destroyed component and must not be used.
    Steps(1);
    Vec3 at = drone->transform().position();
    ASSERT_TRUE(Physics::Raycast(at + Vec3(0, 5, 0), Vec3::Down(), hit));
    EXPECT_EQ(hit.collider, drone->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    Seconds(0.5f);
    // Compared exactly, since a static collider must not move at all.
    EXPECT_EQ(drone->transform().position(), at);
}

TEST_F(PhysicsTest, AWaitingRagdollPieceJoinsTheWorldWhereItsObjectIsWhenArmed) {
    // A kinematic piece with its collider off (a ragdoll before death) is carried along by its
    // moving object without taking part; armed, it falls from where it is, not from where it
    // was made. A collider-less kinematic body that is moved by MovePosition still moves.
    SceneObject *root = nullptr, *piece = nullptr, *mover = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        root = s.CreateObject("Walker");
        piece = s.CreateObject("Pelvis", &root->transform());
        piece->transform().SetLocalPosition({0, 3, 0});
        // Disabled from the start, so the piece has a body but no shape that a ray or another body
        // could meet.
        piece->AddComponent<BoxCollider>().SetEnabled(false);
        piece->AddComponent<RigidBody>().isKinematic = true;
        mover = s.CreateObject("Mover");
        mover->AddComponent<RigidBody>().isKinematic = true;
    });
    for (int f = 0; f < 60; ++f) {
        // The last pass has f = 59, which leaves the walker at x = 5.9 and the mover's target at z
        // = 2.95; the checks below use these values.
        root->transform().SetPosition({f * 0.1f, 0, 0});
        mover->GetComponent<RigidBody>()->MovePosition({0, 0, f * 0.05f});
        FramesFor(1.0f / 60.0f);
    }
    // Frames are shorter than physics steps, so the last target may not have been carried out yet.
    // The tolerance of 0.06 takes in one move of 0.05.
    EXPECT_NEAR(mover->transform().position().z, 2.95f, 0.06f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5.9f, 10, 0}, Vec3::Down(), hit, 20.0f));
    EXPECT_NE(&hit.collider->gameObject(), piece) << "an unarmed piece is in nobody's way";

    piece->GetComponent<RigidBody>()->isKinematic = false;
    piece->GetComponent<BoxCollider>()->SetEnabled(true);
    // No frame runs between arming and this ray, so the query itself has to pick up the change.
    ASSERT_TRUE(Physics::Raycast({5.9f, 10, 0}, Vec3::Down(), hit, 20.0f));
    EXPECT_EQ(&hit.collider->gameObject(), piece) << "a query right after arming sees it";
    // The piece is a 1 m box centred at y = 3, so its top is near 3.5, while the floor would give
    // 0. Had it joined where it was made, at x = 0, this ray would miss it.
    EXPECT_GT(hit.point.y, 2.0f);
    FramesFor(0.05f);
    ASSERT_TRUE(Physics::Raycast({5.9f, 10, 0}, Vec3::Down(), hit, 20.0f));
    EXPECT_EQ(&hit.collider->gameObject(), piece);
    EXPECT_GT(hit.point.y, 2.0f) << "armed where its object carried it";
    FramesFor(2.0f);
    // The walker carried the piece at 6 m/s. An unchanged x shows that it drops straight down and
    // does not inherit that speed.
    EXPECT_NEAR(piece->transform().position().x, 5.9f, 0.05f);
    EXPECT_NEAR(piece->transform().position().y, 0.5f, 0.05f) << "it falls and lands on the floor";
}

}  // namespace
