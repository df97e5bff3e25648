// The hero's body in play: its footsteps sound when a foot of the stride comes down, a hit
// jolts its upper body, and it falls when its health runs out. At the game's real rates.
#include <gtest/gtest.h>

#include "combat/HealthManager.h"
#include "content/HeroAnimator.h"
#include "engine/animation/Animator.h"
#include "game_flow/StoredSettings.h"
#include "tests/hero/HeroFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace hero_test;

namespace {

class HeroBodyTest : public HeroTest {
protected:
    float FootHeight(const char* bone) { return PositionOfMatrix(anim->BoneWorldMatrix(anim->FindBone(bone))).y; }
    float HeadHeight() { return PositionOfMatrix(anim->BoneWorldMatrix(anim->FindBone("Head"))).y - Position().y; }
    // The chest's lean back from upright, degrees (positive: its up tipped toward the back).
    float ChestLeanBack() {
        const Vec3 up = RotationOfMatrix(anim->BoneWorldMatrix(anim->FindBone("Chest"))) * Vec3::Up();
        return std::asin(std::clamp(-Dot(up, robot->transform().forward()), -1.0f, 1.0f)) * kRad2Deg;
    }
};

struct StrideCase {
    const char* name;
    bool sprint;
    float stepsPerSecond;  // two footfalls per clip cycle
};

class HeroFootfalls : public HeroBodyTest, public testing::WithParamInterface<StrideCase> {};

TEST_P(HeroFootfalls, EachStepSoundsAsThatFootComesDown) {
    const StrideCase c = GetParam();
    Build();
    input().Hold("Sprint", c.sprint);
    Stick(0.0f, 1.0f);
    Seconds(1.5f);  // up to speed
    audio().Clear();
    int right = 0, left = 0, lowerFoot = 0;
    std::string last;
    bool alternate = true;
    const int frames = 3 * 60;
    for (int i = 0; i < frames; ++i) {
        const size_t before = audio().played().size();
        Frame();
        for (size_t k = before; k < audio().played().size(); ++k) {
            const std::string& clip = audio().played()[k].clipName;
            if (clip != "FootStepRight" && clip != "FootStepLeft") continue;
            const bool isRight = clip == "FootStepRight";
            (isRight ? right : left) += 1;
            alternate = alternate && clip != last;
            last = clip;
            // The foot that sounds is the one on the ground: the lower of the two.
            const float r = FootHeight("Foot.R"), l = FootHeight("Foot.L");
            lowerFoot += isRight ? r <= l + 0.01f : l <= r + 0.01f;
        }
    }
    EXPECT_TRUE(alternate) << "right, left, right...";
    EXPECT_NEAR(right + left, c.stepsPerSecond * 3.0f, 1.5f);
    EXPECT_EQ(lowerFoot, right + left) << "every step at its foot's fall";
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Strides, HeroFootfalls,
                         testing::Values(StrideCase{"Walk", false, 2.0f / 1.0f}, StrideCase{"Run", true, 2.0f / 0.66f}),
                         [](const testing::TestParamInfo<StrideCase>& i) { return std::string(i.param.name); });

TEST_F(HeroBodyTest, AHitJoltsTheUpperBodyBackAndTheLegsWalkOn) {
    game::StoredSettings::SetMode(game::GameModes::Story);
    Build();
    Stick(0.0f, 1.0f);
    Seconds(1.0f);
    const float upright = ChestLeanBack();
    hero.health->TakeDamage(100.0f);
    float most = upright;
    for (int i = 0; i < 12; ++i) {
        Frame();
        most = std::max(most, ChestLeanBack());
    }
    EXPECT_TRUE(InState("Hit", content::kHeroHitLayer));
    EXPECT_GT(most - upright, 12.0f) << "the chest snaps back";
    EXPECT_TRUE(InState("Grounded")) << "the legs go on walking";
    Seconds(0.6f);
    EXPECT_TRUE(InState("Unhurt", content::kHeroHitLayer));
    EXPECT_NEAR(ChestLeanBack(), upright, 6.0f);
    EXPECT_GT(hero.health->HealthBar->fillAmount(), 0.0f);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(HeroBodyTest, WhenTheHealthRunsOutTheHeroFallsAndStaysDown) {
    // This scene has no level controller to hear of the loss.
    testing_support::ExpectErrorLine("GameManager.GameLoose: no level controller on an object tagged GameController in this scene.");
    game::StoredSettings::SetMode(game::GameModes::Story);
    Build();
    EXPECT_GT(HeadHeight(), 1.5f);
    for (int k = 0; k < 3; ++k) {
        hero.health->TakeDamage(100.0f);
        Seconds(0.1f);
    }
    Seconds(0.2f);  // past the fade into it
    EXPECT_TRUE(InState("Death"));
    Seconds(1.6f);
    EXPECT_LT(HeadHeight(), 0.6f) << "lying on the street";
    // Held to the ground whatever the stick says.
    Stick(0.0f, 1.0f);
    Seconds(1.0f);
    EXPECT_TRUE(InState("Death"));
    EXPECT_LT(HeadHeight(), 0.6f);
}

}  // namespace
