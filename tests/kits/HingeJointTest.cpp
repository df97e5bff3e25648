// The pendulum joint: keeps its length, swings across its axis, lets go when removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/kits/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Frames are stepped at this length, so step counts turn into seconds: 50 steps are 1 s.
constexpr float kStep = 0.02f;

// Hangs a dynamic sphere from a world-space pivot, level with it and 3 m to its side, so the swing
// starts from rest at 90 degrees. The tests advance it with Steps and read the bob's transform or
// the joint's length.
class HingeJointTest : public EngineTest {
protected:
    SceneObject* bob = nullptr;
    HingeJoint* joint = nullptr;
    RigidBody* body = nullptr;

    void SetUp() override {
        MakeScene([&](Scene& s) {
            bob = s.CreateObject("Bob");
            // This distance from the anchor at (0, 10, 0) is what the joint adopts as its length,
            // since SetUp leaves length unset.
            bob->transform().SetPosition({3, 10, 0});
            bob->AddComponent<SphereCollider>().radius = 0.3f;
            body = &bob->AddComponent<RigidBody>();
            joint = &bob->AddComponent<HingeJoint>();
            joint->connectedAnchor = {0, 10, 0};
            joint->axis = {0, 0, 1};  // swings in the XY plane
        });
    }
    void Steps(int n) { Frames(n, kStep); }
};

TEST_F(HingeJointTest, SwingsLikeAPendulumAtItsLength) {
    float minX = 10, maxDrift = 0, lowest = 10, highestAfter = -100;
    // The small-angle period, about 3.47 s, giving 86 half steps and 172 steps in all. A swing
    // from 90 degrees takes roughly 18% longer, about 4.1 s, so the loop still covers the bottom
    // and the far side, but not the full return.
    const float period = 2.0f * kPi * std::sqrt(3.0f / 9.81f);
    const int halfSteps = static_cast<int>(period / 2.0f / kStep);
    for (int i = 0; i < halfSteps * 2; ++i) {
        Steps(1);
        const Vec3 p = bob->transform().position();
        // Drift takes in both the length error and any movement out of the XY plane, so one limit
        // covers the two.
        maxDrift = std::max({maxDrift, std::fabs(joint->currentLength() - 3.0f), std::fabs(p.z)});
        minX = std::min(minX, p.x);
        lowest = std::min(lowest, p.y);
        // Samples steps 44 to 128 only, which leaves out the release height of 10; a value above 9
        // must have been regained on the far side.
        if (i > halfSteps / 2 && i < halfSteps * 3 / 2) highestAfter = std::max(highestAfter, p.y);
    }
    EXPECT_FLOAT_EQ(joint->length, 3.0f) << "taken from the starting distance";
    EXPECT_LT(maxDrift, 0.02f);
    EXPECT_NEAR(lowest, 7.0f, 0.02f) << "passes under the pivot";
    EXPECT_LT(minX, -2.5f) << "reaches the far side";
    EXPECT_GT(highestAfter, 9.0f) << "without losing much height";
}

TEST_F(HingeJointTest, RemovingTheJointLetsTheBodyFall) {
    Steps(20);
    SceneObject::Destroy(joint);
    // One second of free fall adds about 4.9 m, while a joint still at work would keep the
    // distance at 3.
    Steps(50);
    EXPECT_GT(Distance(bob->transform().position(), Vec3{0, 10, 0}), 4.0f);
    EXPECT_EQ(bob->GetComponent<HingeJoint>(), nullptr);
}

TEST_F(HingeJointTest, HangsFromAConnectedBody) {
    SceneObject* hook = scene().CreateObject("Hook");
    hook->transform().SetPosition({0, 12, 0});
    hook->AddComponent<SphereCollider>().radius = 0.2f;
    RigidBody& hookBody = hook->AddComponent<RigidBody>();
    // Kinematic, so the hook does not fall or get pulled by the bob, and the pivot stays put.
    hookBody.isKinematic = true;
    joint->connectedBody = &hookBody;
    joint->connectedAnchor = {0, -2, 0};  // the hook's local frame: (0, 10, 0) in the world
    // The pivot is the same world point as in SetUp and the bob is already 3 m from it, so
    // switching to a connected body causes no jolt.
    joint->length = 3.0f;
    Steps(1);
    EXPECT_LT(Distance(joint->WorldPivot(), Vec3{0, 10, 0}), 1e-4f);
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        EXPECT_NEAR(joint->currentLength(), 3.0f, 0.03f);
    }
}

}  // namespace
