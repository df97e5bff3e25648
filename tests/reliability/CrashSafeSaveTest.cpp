// A save killed at any moment leaves the previous or the new progress, never a reset or no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/storage/Files.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace game;

namespace {

class CrashSafeSaveTest : public testing_support::GameFlowTest {};

TEST_F(CrashSafeSaveTest, KilledSaverNeverLosesProgress) {
    // Start from a saved, verified file.
    SaveData::Instance = std::make_shared<SaveData>();
    Tov_SaveLoad::SaveProgress();
    ASSERT_TRUE(SaveVerifies());

    std::mt19937 gen(7);
    std::uniform_int_distribution<int> wait(0, 4000);  // microseconds until the kill
    int lastCoins = 0;
    const int kKills = 1000;
    for (int round = 0; round < kKills; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The saver: raises the balance and saves, as fast as it can, until killed.
            engine::Log::SetPrinting(false);
            for (;;) {
                SaveData::Instance->Coins += 1;
                Tov_SaveLoad::SaveProgress();
            }
        }
        ::usleep(static_cast<useconds_t>(wait(gen)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // The next start finds a whole file that verifies, at or beyond the last balance seen.
        ASSERT_TRUE(engine::Files::Exists(SavePath())) << "round " << round;
        ASSERT_TRUE(SaveVerifies()) << "round " << round << ": " << ReadSave();
        SaveData read;
        ASSERT_TRUE(read.ReadFrom(ReadSave()));
        ASSERT_GE(read.Coins, lastCoins) << "round " << round;
        lastCoins = read.Coins;
        SaveData::Instance->Coins = read.Coins;  // the next saver goes on from there
    }

    // And the real start-up load agrees: no reset, no warning.
    NewProcess();
    SaveData::Instance = std::make_shared<SaveData>();
    Tov_SaveLoad::LoadProgress();
    EXPECT_EQ(SaveData::Instance->Coins, lastCoins);
    EXPECT_FALSE(log_.Contains(engine::LogLevel::Warning, "Save file modification detected, Resetting your progress !"));
    EXPECT_GT(lastCoins, 0) << "the savers got some saves through";
}

}  // namespace
