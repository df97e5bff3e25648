// A save killed at any moment leaves the previous or the new progress, never a reset or no file;
// so do two saving processes at once, and of two copies of the game only one saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/DataFolderLock.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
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

namespace {

// A saver child: `name` marks its saves; it raises its balance and saves until killed.
[[noreturn]] void SaveForever(const std::string& name, int fromCoins, bool startUp) {
    engine::Log::SetPrinting(false);
    if (startUp) Tov_SaveLoad::InitializeGame();  // as a copy of the game starts: takes the folder or not
    else SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->players = std::vector<PlayerSaveableAttributes>{{name, false}};
    SaveData::Instance->Coins = fromCoins;
    for (;;) {
        SaveData::Instance->Coins += 1;
        Tov_SaveLoad::SaveProgress();
    }
}

// Kills the savers still running when it goes (a failed check must not leave them behind).
struct Savers {
    std::vector<pid_t> pids;
    ~Savers() { KillAll(); }
    void KillAll() {
        for (pid_t p : pids) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        pids.clear();
    }
};

// The saver that wrote the file, by the name it marks its saves with ("" when unmarked).
std::string Writer(const SaveData& read) { return read.players && !read.players->empty() ? (*read.players)[0].Name : ""; }

TEST_F(CrashSafeSaveTest, TwoSavingProcessesAtOnceNeverLeaveAPartFile) {
    // Two processes that both write (they share this one's hold on the folder, as two copies
    // without a lock would): each write has its own temporary, so every read during their race,
    // and the file after every kill, is one whole save of one of them.
    SaveData::Instance = std::make_shared<SaveData>();
    Tov_SaveLoad::SaveProgress();
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> wait(0, 6000);
    const int kRounds = 300;
    long reads = 0;
    for (int round = 0; round < kRounds; ++round) {
        Savers savers;
        pid_t a = ::fork();
        if (a == 0) SaveForever("A", 0, false);
        savers.pids.push_back(a);
        pid_t b = ::fork();
        if (b == 0) SaveForever("B", 1000000, false);
        savers.pids.push_back(b);
        // Read while both write, until the kill.
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(wait(gen));
        do {
            ASSERT_TRUE(SaveVerifies()) << "round " << round << ": " << ReadSave();
            ++reads;
        } while (std::chrono::steady_clock::now() < end);
        savers.KillAll();
        ASSERT_TRUE(SaveVerifies()) << "round " << round << ": " << ReadSave();
    }
    EXPECT_GT(reads, kRounds);
}

TEST_F(CrashSafeSaveTest, TwoCopiesOfTheGameOnOneFolderOnlyTheOwnerSaves) {
    // Two copies started on a folder that nobody holds yet: one takes it and saves, the other
    // plays without saving. Killed at random, the file is whole, and only the copy that held the
    // lock (its process id is in the lock file) ever wrote it.
    testing_support::TempDir folder;
    engine::Paths::SetDataFolder(folder.path());
    const std::string save = engine::Paths::Join(folder.path(), "SavedGame.json");
    const std::string lock = engine::Paths::Join(folder.path(), engine::DataFolderLock::kFileName);
    // Progress of an earlier run, written without taking the folder (a save from this process
    // would hold it for the children too).
    SaveData earlier(1, 0, std::vector<PlayerSaveableAttributes>{{"earlier", false}});
    earlier.hashOfSaveData = Tov_SaveLoad::HashGenerator(earlier.ToText());
    ASSERT_TRUE(engine::Files::WriteAtomic(save, earlier.ToText()));
    std::mt19937 gen(13);
    std::uniform_int_distribution<int> wait(500, 6000);
    const int kRounds = 150;
    int owned = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string before = engine::Files::ReadAll(save).value_or("");
        Savers savers;
        pid_t a = ::fork();
        if (a == 0) SaveForever(std::to_string(::getpid()), 0, true);
        savers.pids.push_back(a);
        pid_t b = ::fork();
        if (b == 0) SaveForever(std::to_string(::getpid()), 0, true);
        savers.pids.push_back(b);
        // Every other round lets a copy take the folder first, so kills land both while the
        // copies start and while the owner saves.
        if (round % 2 == 0) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            auto holder = [&] { return engine::Files::ReadAll(lock).value_or(""); };
            while (holder() != std::to_string(a) + "\n" && holder() != std::to_string(b) + "\n" &&
                   std::chrono::steady_clock::now() < give_up)
                ::usleep(100);
        }
        ::usleep(static_cast<useconds_t>(wait(gen)));
        // Both stopped first: the lock's holder is read before the kill could let the other copy
        // (one that had not even tried yet) take the folder over.
        for (pid_t p : savers.pids) {
            ::kill(p, SIGSTOP);
            ::waitpid(p, nullptr, WUNTRACED);
        }
        const std::string holder = engine::Files::ReadAll(lock).value_or("");
        savers.KillAll();

        const std::string text = engine::Files::ReadAll(save).value_or("");
        SaveData read;
        ASSERT_TRUE(read.ReadFrom(text)) << "round " << round << ": " << text;
        ASSERT_TRUE(read.hashOfSaveData &&
                    *read.hashOfSaveData == Tov_SaveLoad::HashGenerator(SaveData(read.Level, read.Coins, read.players).ToText()))
            << "round " << round;
        if (text == before) continue;  // killed before a save got through
        ++owned;
        EXPECT_EQ(Writer(read) + "\n", holder) << "round " << round << ": written by a copy that did not own the folder";
        EXPECT_TRUE(Writer(read) == std::to_string(a) || Writer(read) == std::to_string(b));
    }
    EXPECT_GT(owned, kRounds / 4) << "the owners got saves through";
}

}  // namespace
