// A wreck's 80 coins on a balance near the 32-bit limit saturate; they never save a negative
// balance (or overflow).
#include <gtest/gtest.h>

#include <climits>

#include "combat/DestroyCars.h"
#include "engine/kits/AIDriver.h"
#include "tests/combat/DamageFixture.h"

using namespace engine;
using namespace combat_test;

namespace {

// Drives two traffic cars' collision callbacks by hand with the hero's car, then reads the coin
// balance back from memory and from the save file.
class WreckLimitTest : public DamageTest {};

TEST_F(WreckLimitTest, AWreckPaysUpToTheLimit) {
    game::Tov_SaveLoad::InitializeGame();
    // INT_MAX is 2147483647, so only 47 coins fit: the first wreck's 80 would overshoot by 33, and
    // the second wreck pays into a full balance.
    game::SaveData::Instance->Coins = 2147483600;
    SceneObject* hero = nullptr;
    std::vector<game::DestroyCars*> wrecks;
    Build([&](Scene& s) {
        hero = PlayerCar(s, {0, 0.8f, 0});
        for (int i = 0; i < 2; ++i) {
            SceneObject* traffic = Car(s, "TrafficCar" + std::to_string(i), {i * 10.0f, 0.8f, 30}, 90);
            traffic->GetComponent<RigidBody>()->isKinematic = true;
            traffic->AddComponent<AIDriver>();
            wrecks.push_back(&traffic->AddComponent<game::DestroyCars>());
        }
    });
    // Calling the callback directly makes each hit happen exactly once, without simulating a
    // crash.
    for (game::DestroyCars* w : wrecks) w->OnCollisionEnter(ContactWith(*hero, {0, 0, 30.0f}));
    EXPECT_EQ(manager->KillCount, 2);
    EXPECT_EQ(CoinsInMemory(), INT_MAX);
    EXPECT_EQ(CoinsInFile(), INT_MAX);
    EXPECT_TRUE(SaveVerifies());
}

}  // namespace
