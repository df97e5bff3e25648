// The hero's health pool: maximum by play mode, the bar as the test of death, the loss report.
#include <gtest/gtest.h>

#include "tests/combat/CombatFixture.h"

using namespace engine;
using combat_test::CombatTest;

namespace {

// blowsToDeath is maxHealth divided by the 100 points each blow takes, so 300 needs 3 and 500
// needs 5.
struct ModeCase {
    int storedMode;  // -1: nothing stored
    float maxHealth;
    int blowsToDeath;
};

class HealthByMode : public CombatTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(HealthByMode, BlowsOfAHundredEmptyTheBarAndLoseTheLevelOnce) {
    const ModeCase c = GetParam();
    Build(c.storedMode);
    EXPECT_FLOAT_EQ(health->Health, c.maxHealth);
    EXPECT_EQ(game::HealthManager::Instance.Get(), health);

    // Stops one blow short of death. With a maximum of 300 the bar reads 2/3, then 1/3, and the
    // level is not yet lost.
    for (int i = 1; i < c.blowsToDeath; ++i) {
        health->TakeDamage(100.0f);
        EXPECT_NEAR(bar->fillAmount(), (c.maxHealth - 100.0f * i) / c.maxHealth, 1e-5f);
        EXPECT_FALSE(Lost()) << "after blow " << i;
    }
    health->TakeDamage(100.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f) << "a hit equal to what is left empties the bar";
    EXPECT_TRUE(Lost());
    EXPECT_EQ(RepeatedLossWarnings(), 0);

    // Later hits keep lowering health and only repeat the loss report, which GameLoose absorbs.
    health->TakeDamage(100.0f);
    health->TakeDamage(100.0f);
    // The lethal blow left 0, and two more of 100 bring it to -200. Health is not clamped, while
    // the bar stays at 0.
    EXPECT_FLOAT_EQ(health->Health, -200.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
    EXPECT_EQ(RepeatedLossWarnings(), 2);
}

// Modes 1 and 2 share the 300 maximum. Mode 0 and a missing setting both give 500.
INSTANTIATE_TEST_SUITE_P(Modes, HealthByMode,
                         ::testing::Values(ModeCase{1, 300.0f, 3}, ModeCase{2, 300.0f, 3}, ModeCase{0, 500.0f, 5},
                                           ModeCase{-1, 500.0f, 5}));

TEST_F(CombatTest, StoryBarShowsOneThirdAfterTwoBlows) {
    Build(1);
    health->TakeDamage(100.0f);
    health->TakeDamage(100.0f);
    EXPECT_NEAR(bar->fillAmount(), 1.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(health->Health, 100.0f);
}

// 300 - 250 leaves 50, so the hero is still alive; 50 - 1000 gives -950. Only one blow is lethal,
// so the loss is reported once and no repeat warning appears.
TEST_F(CombatTest, OverkillLeavesHealthNegativeAndTheBarEmpty) {
    Build(1);
    health->TakeDamage(250.0f);
    EXPECT_FALSE(Lost());
    health->TakeDamage(1000.0f);
    EXPECT_FLOAT_EQ(health->Health, -950.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
    EXPECT_TRUE(Lost());
    EXPECT_EQ(RepeatedLossWarnings(), 0);
}

TEST_F(CombatTest, ModeIsReadAgainAtEveryHit) {
    Build(0);  // free roam: starts at 500
    Settings::SetInt("Mode", 1);
    health->TakeDamage(200.0f);
    // Health is 500 - 200 = 300, divided by the maximum of the mode stored now. A maximum kept
    // from the start would give 300 / 500 = 0.6.
    EXPECT_NEAR(bar->fillAmount(), 300.0f / 300.0f, 1e-5f) << "300 left of a story maximum of 300";
}

TEST_F(CombatTest, AttackSoundLayersOverWhatTheSourcePlays) {
    Build(1);
    // The 5-second hum is still running when the checks are made, so a punch that replaced or
    // stopped it would show.
    source->clip = clips::Tone("Hum", 100.0f, 5.0f);
    source->Play();
    health->PlaySound();
    health->PlaySound();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(audio().stops(), 0);
    EXPECT_EQ(audio().CountPlayed("Punch"), 2);
    int oneShots = 0;
    for (const auto& p : audio().played()) oneShots += p.voice.oneShot ? 1 : 0;
    EXPECT_EQ(oneShots, 2);
}

TEST_F(CombatTest, MissingBarIsReportedAndTheGameGoesOn) {
    Build(1);
    // Cleared only after Build, so the start-up is normal and the exception comes from TakeDamage
    // itself.
    health->HealthBar = nullptr;
    EXPECT_THROW(health->TakeDamage(100.0f), MissingReference);
    EXPECT_FALSE(Lost()) << "without the bar there is no test of death";
}

}  // namespace
