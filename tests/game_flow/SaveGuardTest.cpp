// What the progress store never does: write over a file it could not read, write while another
// copy of the game holds the data folder, or let a coin total or a stored value leave the range
// the game can use.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "enemies/BaseBehaviour.h"
#include "enemies/EnemyLinks.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/Files.h"
#include "game_flow/Store.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

class SaveGuardTest : public GameFlowTest {
protected:
    // The folder lock belongs to the process, so it is given up here to keep one test from holding
    // it during the next.
    ~SaveGuardTest() override { DataFolderLock::Release(); }
    // A verified file as an earlier run left it.
    void Earlier(int level, int coins) {
        SaveData saved(level, coins, std::vector<PlayerSaveableAttributes>{{"Striker", false}});
        // The hash is computed first and then stored in the record, so the second ToText() carries
        // it. Changing another field between these steps would leave a file that fails
        // verification.
        saved.hashOfSaveData = Tov_SaveLoad::HashGenerator(saved.ToText());
        WriteSave(saved.ToText());
    }
    // Everything a run may do to the file: the roster's save, a coin, an unlock, a reset.
    static void EverySave() {
        // Needs a loaded SaveData::Instance, so InitializeGame() has to run first. The reset and
        // the delete come last, which leaves 0 coins in memory despite the credit of 300.
        SaveData::Instance->players = std::vector<PlayerSaveableAttributes>{{"Striker", false}, {"Bolt", true}};
        Tov_SaveLoad::SaveProgress();
        Tov_SaveLoad::CreditCoins(300);
        SaveData::Instance->UnlockAfter(1);
        Tov_SaveLoad::SaveProgress();
        Tov_SaveLoad::ResetProgress();
        Tov_SaveLoad::DeleteProgress();
    }
};

// --- A file that cannot be read ---

TEST_F(SaveGuardTest, AnUnreadableFileIsNeverWrittenOverOrDeleted) {
    testing_support::ExpectErrorLinesStartingWith("Could not read the progress file ");
    // A link to itself: unreadable for every user.
    ASSERT_EQ(::symlink("SavedGame.json", SavePath().c_str()), 0);
    Tov_SaveLoad::InitializeGame();
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "Could not read the progress file " + SavePath() +
                                                   " (Too many levels of symbolic links); playing with fresh "
                                                   "progress. The file is left as it is: this run saves nothing."));
    EXPECT_FALSE(Tov_SaveLoad::CanWrite());
    EverySave();
    // Looks at the link itself rather than its target, so it fails if a save replaced the link
    // with a regular file or the delete removed it.
    EXPECT_TRUE(std::filesystem::is_symlink(SavePath()));
    EXPECT_EQ(SaveData::Instance->Coins, 0) << "the menu's reset still starts afresh in memory";
    EXPECT_EQ(log_.Count(LogLevel::Warning,
                         "The progress is not saved to " + SavePath() + " in this run; it is kept in memory only."),
              1)
        << "said once, not at every coin";

    // Once the file can be read again, the next start-up load uses it and saves work.
    std::filesystem::remove(SavePath());
    Earlier(4, 900);
    // The ban on saving lasts for the whole run. Repairing the file is not enough; only a new
    // start-up load lifts it.
    NewProcess();
    Tov_SaveLoad::InitializeGame();
    EXPECT_EQ(SaveData::Instance->Coins, 900);
    EXPECT_TRUE(Tov_SaveLoad::CanWrite());
    EXPECT_EQ(Tov_SaveLoad::SavingDisabledReason(), "");
}

TEST_F(SaveGuardTest, AFileWithoutReadPermissionKeepsLevelFiveAndItsCoins) {
    Earlier(5, 4321);
    const std::string earlier = ReadSave();
    ::chmod(SavePath().c_str(), 0);
    // Root may read a file whatever its permission bits say, so the check has to run as an
    // ordinary user who can still use the data folder.
    testing_support::GiveToUnprivileged(dataDir());
    const std::string data = dataDir();
    const int status = testing_support::RunUnprivileged([data] {
        Log::SetPrinting(false);
        Paths::SetDataFolder(data);
        DataFolderLock::Release();
        Tov_SaveLoad::InitializeGame();
        const bool fresh = SaveData::Instance->Level == 1 && SaveData::Instance->Coins == 0;
        // A match at position 0 means the message starts with this text; what follows it is not
        // compared.
        const bool told = Tov_SaveLoad::SavingDisabledReason().rfind(
                              "Your progress file cannot be read (Permission denied), so this run plays with fresh "
                              "progress and saves nothing",
                              0) == 0;
        EverySave();
        // Packs both results into one number: 0 means both held, 1 that the progress was not
        // fresh, 2 that the reason was wrong, and 3 both.
        return (fresh ? 0 : 1) | (told ? 0 : 2);
    });
    EXPECT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(SavePath().c_str(), &st), 0);
    // The mask removes the file type bits. Permissions of 0 after all those saves show that no
    // newly created file took this one's place.
    EXPECT_EQ(st.st_mode & 07777, 0u);
    ::chmod(SavePath().c_str(), 0644);
    EXPECT_EQ(ReadSave(), earlier);
}

// --- Another copy of the game on the same folder ---

TEST_F(SaveGuardTest, WhileAnotherCopyHoldsTheFolderNothingIsWritten) {
    Earlier(3, 500);
    const std::string earlier = ReadSave();
    const int other = ::open(Paths::Join(dataDir(), DataFolderLock::kFileName).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    // flock ties a lock to the opened file, not to the process, so this separate descriptor blocks
    // the game just as a second copy would. LOCK_NB makes a taken lock fail at once instead of
    // hanging the test.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    Tov_SaveLoad::InitializeGame();
    EXPECT_EQ(SaveData::Instance->Level, 3) << "it reads what the other copy saved";
    EXPECT_EQ(SaveData::Instance->Coins, 500);
    EXPECT_FALSE(Tov_SaveLoad::CanWrite());
    EXPECT_EQ(Tov_SaveLoad::SavingDisabledReason(),
              "Another copy of the game is using this progress, so this copy plays without saving. Close the other "
              "copy and start this one again to keep what you earn.\n" + dataDir());
    EverySave();
    EXPECT_EQ(ReadSave(), earlier);
    ::close(other);

    // An edited file found by the second copy resets only its memory.
    NewProcess();
    std::string edited = earlier;
    // Swaps the 12 characters of the coins entry for others of the same length. The stored hash is
    // left alone and no longer matches, so the file counts as edited.
    edited.replace(edited.find("\"Coins\": 500"), 12, "\"Coins\": 999");
    WriteSave(edited);
    const int again = ::open(Paths::Join(dataDir(), DataFolderLock::kFileName).c_str(), O_RDWR, 0644);
    ASSERT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    // Comes after the other descriptor has taken the lock, so that the load below has to ask for
    // the folder again and finds it held.
    DataFolderLock::Release();
    Tov_SaveLoad::InitializeGame();
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(ReadSave(), edited) << "the owner decides about its own file";
    ::close(again);
}

// --- Coins and stored values ---

TEST(SaveDataValues, CoinsSaturateAndStoredValuesOutsideTheGamesRangePlayAsTheNearestUsable) {
    struct Case {
        int32_t level, coins;     // as stored
        int32_t unlocked, shown;  // what the game uses
        int32_t add, after;       // a credit (or a spend) and the balance after it
    };
    // Credits start from the usable balance, not the stored one: -7 counts as 0, so adding 50
    // gives 50 and not 43. Results are held between 0 and INT_MAX, so spending 50 from nothing
    // stays at 0 and 2147483600 plus 300 stops at INT_MAX.
    const Case cases[] = {
        {1, 0, 1, 0, 50, 50},
        {5, 4321, 5, 4321, -4321, 0},
        {0, -7, 1, 0, 50, 50},
        {-3, INT_MIN, 1, 0, INT_MAX, INT_MAX},
        {INT_MIN, -1, 1, 0, -50, 0},
        {7, 2147483600, 7, 2147483600, 300, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {2, 100, 2, 100, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Level " + std::to_string(c.level) + ", Coins " + std::to_string(c.coins));
        SaveData d(c.level, c.coins, std::nullopt);
        EXPECT_EQ(d.UnlockedLevels(), c.unlocked);
        EXPECT_EQ(d.Balance(), c.shown);
        EXPECT_EQ(d.Level, c.level) << "the stored value stays until the player changes it";
        EXPECT_EQ(d.Coins, c.coins);
        d.AddCoins(c.add);
        EXPECT_EQ(d.Coins, c.after);
    }
}

TEST(SaveDataValues, AWinUnlocksTheNextLevelFromTheUsableCount) {
    struct Case {
        int32_t stored, played;
        bool unlocks;
        int32_t after;
    };
    // A win unlocks only when the level played is the last one open. A stored 0 or -5 counts as 1,
    // so winning level 1 gives 2. At 3, winning level 2 changes nothing, and INT_MAX is not raised
    // past its limit.
    for (const Case& c : {Case{1, 1, true, 2}, Case{3, 2, false, 3}, Case{0, 1, true, 2}, Case{-5, 1, true, 2},
                          Case{INT_MAX, 6, false, INT_MAX}, Case{6, 6, true, 7}}) {
        SaveData d(c.stored, 0, std::nullopt);
        EXPECT_EQ(d.UnlockAfter(c.played), c.unlocks) << c.stored << " after " << c.played;
        EXPECT_EQ(d.Level, c.after) << c.stored << " after " << c.played;
    }
}

TEST_F(SaveGuardTest, EveryPayerCreditsThroughOneSaturatingPathAndSaves) {
    struct Payer {
        const char* name;
        std::function<void()> pay;
    };
    const Payer payers[] = {
        {"a free-roam kill", [] { EnemyLinks::PayKillCoins(BaseBehaviour::kBossCoins); }},
        {"the coin store", [] { Store::CreditCoins(300); }},
        {"a credit before any scene loaded", [] {
             // With no progress in memory, the credit has to load the file first. Starting from an
             // empty balance would end at 160 after two payments instead of at the limit.
             SaveData::Instance.reset();
             Tov_SaveLoad::CreditCoins(80);
         }},
    };
    SetMode(GameModes::FreeRoam);
    for (const Payer& p : payers) {
        SCOPED_TRACE(p.name);
        NewProcess();
        Earlier(2, 2147483600);
        Tov_SaveLoad::InitializeGame();
        // Paid twice on purpose: with only 47 coins of room the first payment reaches the limit,
        // and the second must leave it there rather than wrap around.
        p.pay();
        p.pay();
        ASSERT_TRUE(SaveData::Instance);
        EXPECT_EQ(SaveData::Instance->Coins, INT_MAX);
        SaveData read;
        ASSERT_TRUE(read.ReadFrom(ReadSave()));
        EXPECT_EQ(read.Coins, INT_MAX) << "saved at once";
        EXPECT_TRUE(SaveVerifies());
    }
}

TEST_F(SaveGuardTest, AStoredValueTheGameCannotUseStaysInTheFileUntilThePlayerChangesIt) {
    Earlier(0, -7);
    Tov_SaveLoad::InitializeGame();
    // A save of something else (the roster's) keeps the stored values.
    SaveData::Instance->players = std::vector<PlayerSaveableAttributes>{{"Striker", false}, {"Bolt", true}};
    Tov_SaveLoad::SaveProgress();
    SaveData read;
    ASSERT_TRUE(read.ReadFrom(ReadSave()));
    EXPECT_EQ(read.Level, 0);
    EXPECT_EQ(read.Coins, -7);
    EXPECT_TRUE(SaveVerifies());
    // A coin starts from what the player was shown: nothing.
    Tov_SaveLoad::CreditCoins(50);
    ASSERT_TRUE(read.ReadFrom(ReadSave()));
    // 50 rather than 43, because the credit starts from the shown balance of 0. The level keeps
    // its stored 0, since a credit corrects nothing but the coins.
    EXPECT_EQ(read.Coins, 50);
    EXPECT_EQ(read.Level, 0);
}

}  // namespace
