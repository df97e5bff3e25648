// Hand inverse kinematics: both hands on their targets while the hero aims, or for good (Player)
// from 2 s after creation; released otherwise.
#include <gtest/gtest.h>

#include "content/HeroAnimator.h"
#include "engine/animation/Animator.h"
#include "hero/IKControl.h"
#include "hero/aimNshoot.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Checks when the hands take their grip targets and when they let go. Build puts an Animator, an
// aimNshoot and an IKControl on one robot with two grip objects, and the tests then set isAiming
// or let time pass. The results are read back from the Animator's goals and weights, with one
// frame run after each change so that it can reach them.
constexpr float kDt = 1.0f / 60.0f;  // the game's frame rate, over the 50 Hz physics step

class IKControlTest : public testing_support::EngineTest {
protected:
    Animator* anim = nullptr;
    game::IKControl* ik = nullptr;
    game::aimNshoot* gun = nullptr;
    Transform *left = nullptr, *right = nullptr;

    void Build(bool player) {
        MakeScene([&](Scene& s) {
            SceneObject* robot = s.CreateObject("Robot");
            anim = &robot->AddComponent<Animator>();
            anim->controller = content::HeroAnimatorController();
            gun = &robot->AddComponent<game::aimNshoot>();
            left = &s.CreateObject("LeftGrip", &robot->transform())->transform();
            // Both grips are children of the robot, so these are offsets from it, and the checks
            // compare world positions.
            left->SetLocalPosition({-0.2f, 1.3f, 0.5f});
            left->SetLocalRotation(Quat::Euler(0, 0, 90));
            right = &s.CreateObject("RightGrip", &robot->transform())->transform();
            right->SetLocalPosition({0.25f, 1.25f, 0.3f});
            ik = &robot->AddComponent<game::IKControl>();
            // Position weight, rotation weight, target. The four weights all differ, so swapped
            // hands or swapped weight kinds would fail ExpectOnTargets.
            ik->LeftHandIK = {0.9f, 0.6f, left};
            ik->RightHandIK = {1.0f, 0.8f, right};
            ik->Player = player;
        });
        Frames(1, kDt);
    }

    void ExpectOnTargets() const {
        EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.9f);
        EXPECT_FLOAT_EQ(anim->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0.6f);
        EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f);
        EXPECT_FLOAT_EQ(anim->GetIKRotationWeight(AvatarIKGoal::RightHand), 0.8f);
        EXPECT_LT(Distance(anim->GetIKPosition(AvatarIKGoal::LeftHand), left->position()), 1e-5f);
        EXPECT_LT(Distance(anim->GetIKPosition(AvatarIKGoal::RightHand), right->position()), 1e-5f);
        EXPECT_LT(Angle(anim->GetIKRotation(AvatarIKGoal::LeftHand), left->rotation()), 0.01f);
    }
    void ExpectReleased() const {
        for (AvatarIKGoal hand : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
            EXPECT_EQ(anim->GetIKPositionWeight(hand), 0.0f);
            EXPECT_EQ(anim->GetIKRotationWeight(hand), 0.0f);
        }
    }
};

TEST_F(IKControlTest, HandsFollowTheirTargetsExactlyWhileAiming) {
    Build(false);
    // The targets are already assigned here, so having them is not enough to engage the hands.
    ExpectReleased();
    gun->isAiming = true;
    Frames(1, kDt);
    ExpectOnTargets();
    left->SetLocalPosition({-0.3f, 1.0f, 0.6f});  // the gun moved: the goal follows
    Frames(1, kDt);
    ExpectOnTargets();
    gun->isAiming = false;
    Frames(1, kDt);
    ExpectReleased();
}

TEST_F(IKControlTest, APlayerKeepsItsHandsOnTheGunFromTwoSecondsAfterCreation) {
    Build(true);
    gun->isAiming = true;  // aiming does not matter in this mode
    // With the frame run in Build this is about 1.92 s, just short of the 2 s mark; the next 0.2 s
    // passes it.
    RunFor(1.9f, kDt);
    EXPECT_FALSE(ik->stay);
    ExpectReleased();
    // Aiming is off before the mark is passed, so only the Player mode can account for the hands
    // being on target.
    gun->isAiming = false;
    RunFor(0.2f, kDt);
    EXPECT_TRUE(ik->stay);
    ExpectOnTargets();
}

}  // namespace
