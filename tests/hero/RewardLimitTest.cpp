// A won level's reward on a balance near the 32-bit limit saturates; it never saves a negative
// balance (or overflows).
#include <gtest/gtest.h>

#include <climits>

#include "tests/hero/ManagerFixture.h"

using namespace engine;
using namespace game;

namespace {

class RewardLimitTest : public hero_test::ManagerTest {
protected:
    void Configure() override {
        SetMode(GameModes::Story);
        GameManager::Instance().CurrentLevel = 3;
        Tov_SaveLoad::InitializeGame();
        SaveData::Instance->Coins = 2147483600;
    }
};

TEST_F(RewardLimitTest, TheKillTargetRewardSaturatesAtTheLimit) {
    m->KillCount = 14;
    Kill();
    Kill();  // paid again beyond the target
    EXPECT_EQ(coinsText->text, "300");
    EXPECT_EQ(SaveData::Instance->Coins, INT_MAX);
    SaveData read;
    ASSERT_TRUE(read.ReadFrom(ReadSave()));
    EXPECT_EQ(read.Coins, INT_MAX);
    EXPECT_TRUE(SaveVerifies());
}

}  // namespace
