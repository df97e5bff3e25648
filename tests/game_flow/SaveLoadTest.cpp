// The progress file: first launch, verification, resets, unusable files and failed saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Sha256.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

// A reset is recognised by this text alone: WasReset and the count checks search the log for it.
// If the game's wording changes and this line does not, the tests that expect no reset would pass
// without checking anything.
const char* kModified = "Save file modification detected, Resetting your progress !";

// Lets one test play two runs of the game: SaveEarlier plays the first and leaves a file, then the
// test calls InitializeGame as the second. The checks compare three places: the record in memory,
// the text on disk and the log.
class SaveLoadTest : public GameFlowTest {
protected:
    // Saves a record as an earlier run would have, then starts a new process.
    void SaveEarlier(int level, int coins, std::optional<std::vector<PlayerSaveableAttributes>> players = {}) {
        // SaveProgress takes no argument and saves whatever record Instance holds, so the record
        // has to be put there first.
        SaveData::Instance = std::make_shared<SaveData>(level, coins, std::move(players));
        Tov_SaveLoad::SaveProgress();
        NewProcess();
        // Cleared last, so the log holds only what the second run writes and a check for exactly
        // one warning is not upset by the first save.
        log_.Clear();
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on with its next
    // line.
    void ExpectDefaults() {
        ASSERT_TRUE(SaveData::Instance);
        EXPECT_EQ(SaveData::Instance->Level, 1);
        EXPECT_EQ(SaveData::Instance->Coins, 0);
        // No list and an empty list both pass: a first launch writes an empty "players" array,
        // while a record may also hold no list at all.
        EXPECT_TRUE(!SaveData::Instance->players || SaveData::Instance->players->empty());
    }
    bool WasReset() const { return log_.Contains(LogLevel::Warning, kModified); }
};

TEST_F(SaveLoadTest, FirstLaunchWritesTheDefaultsWithADigestOfTheirCanonicalText) {
    Tov_SaveLoad::InitializeGame();
    EXPECT_TRUE(GameManager::Instance().Initialized);
    ExpectDefaults();
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "New Game Creation Successful --> " + SavePath()));
    EXPECT_EQ(Tov_SaveLoad::GetSavePath(), SavePath());

    // The digest input is the same printer's output with an empty digest member.
    const std::string canonical = "{\n  \"Level\": 1,\n  \"Coins\": 0,\n  \"players\": [],\n  \"hashOfSaveData\": \"\"\n}";
    // The expected digest is worked out from a literal text, not from the game's own printer.
    // SHA-256 changes with any byte, so member order, the two-space indent and the missing final
    // newline are all pinned down here.
    const std::string digest = Sha256Hex(canonical);
    EXPECT_EQ(ReadSave(), "{\n  \"Level\": 1,\n  \"Coins\": 0,\n  \"players\": [],\n  \"hashOfSaveData\": \"" +
                              digest + "\"\n}");
    EXPECT_EQ(SaveData::Instance->hashOfSaveData, digest);
    // The record in memory already holds its digest at this point, yet the canonical text still
    // shows an empty one. Otherwise the digest would depend on itself and could not be checked
    // later.
    EXPECT_EQ(Tov_SaveLoad::SaveObjectJSON(), canonical);
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning) + log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(SaveLoadTest, SavedProgressComesBackInTheNextProcess) {
    // One locked and one unlocked player, so a flag that is dropped or fixed to one value shows
    // up; the second name has letters outside ASCII.
    SaveEarlier(4, 250, std::vector<PlayerSaveableAttributes>{{"Bolt", false}, {"Ünit-β", true}});
    Tov_SaveLoad::InitializeGame();
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->Level, 4);
    EXPECT_EQ(SaveData::Instance->Coins, 250);
    // Comparing the optional with a plain vector also fails when the optional is empty, so no
    // separate check is needed.
    EXPECT_EQ(SaveData::Instance->players,
              (std::vector<PlayerSaveableAttributes>{{"Bolt", false}, {"Ünit-β", true}}));
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + SavePath()));
    EXPECT_FALSE(WasReset());
    // Names stay UTF-8 in the file (no escapes, no byte-order mark).
    const std::string text = ReadSave();
    EXPECT_NE(text.find("\"Ünit-β\""), std::string::npos);
    // Searching backwards from position 0 can match only at the very start: the result is 0 if the
    // first byte is the brace, and npos if a byte-order mark stands before it.
    EXPECT_EQ(text.rfind("{", 0), 0u);
}

TEST_F(SaveLoadTest, HandEditedCoinsResetTheProgressAtTheNextStart) {
    SaveEarlier(3, 100, std::vector<PlayerSaveableAttributes>{{"Bolt", false}});
    std::string text = ReadSave();
    // The 12 is the length of the text being replaced: 7 for the quoted name, 2 for the colon and
    // space, 3 for 100. The digest is left alone, so it still belongs to 100 coins and no longer
    // fits.
    text.replace(text.find("\"Coins\": 100"), 12, "\"Coins\": 5000");
    WriteSave(text);

    Tov_SaveLoad::InitializeGame();
    ExpectDefaults();
    EXPECT_EQ(log_.Count(LogLevel::Warning, kModified), 1);
    // The load message is logged even when the progress was reset, so it does not prove that the
    // old values were kept; the warning tells the two apart.
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + SavePath()));
    // The file was rewritten with the defaults and verifies again.
    EXPECT_NE(ReadSave().find("\"Coins\": 0"), std::string::npos);
    EXPECT_TRUE(SaveVerifies());
}

// The digest covers the record as the game prints it, not the bytes of the file. A four-space
// indent, an unknown member and trailing blank lines change the bytes but not the record, so the
// file still verifies.
TEST_F(SaveLoadTest, ReindentedFileWithAnExtraMemberStillVerifies) {
    SaveEarlier(5, 42, std::vector<PlayerSaveableAttributes>{{"Bolt", true}});
    Json j = *JsonText::Parse(ReadSave());
    j["addedByAnEditor"] = Json::array({1, 2, 3});
    WriteSave(j.dump(4) + "\r\n\r\n");

    Tov_SaveLoad::InitializeGame();
    EXPECT_FALSE(WasReset());
    EXPECT_EQ(SaveData::Instance->Level, 5);
    EXPECT_EQ(SaveData::Instance->Coins, 42);
}

TEST_F(SaveLoadTest, MissingOrEmptiedDigestResets) {
    // The digest is absent, empty or null in turn. Each text brings its own leading comma, so the
    // absent case still leaves valid JSON behind the players.
    for (const char* digestMember : {"", ",\n  \"hashOfSaveData\": \"\"", ",\n  \"hashOfSaveData\": null"}) {
        NewProcess();
        // Without this, the warning from the previous pass would satisfy WasReset even if the
        // current file were accepted.
        log_.Clear();
        WriteSave(std::string("{\n  \"Level\": 2,\n  \"Coins\": 10,\n  \"players\": []") + digestMember + "\n}");
        Tov_SaveLoad::InitializeGame();
        ExpectDefaults();
        EXPECT_TRUE(WasReset()) << digestMember;
    }
}

TEST_F(SaveLoadTest, DigestComparisonIsCaseSensitive) {
    SaveEarlier(2, 7);
    std::string text = ReadSave();
    // get_ptr gives a null pointer when the member is not a string, so this line relies on the
    // file that SaveEarlier has just written.
    const std::string digest = *JsonText::Parse(text)->at("hashOfSaveData").get_ptr<const std::string*>();
    std::string upper = digest;
    // toupper is undefined for negative values other than EOF, and char may be signed, hence the
    // cast to unsigned char first.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A digest made only of decimal digits would be unchanged by upper-casing, and the test would
    // then prove nothing.
    ASSERT_NE(upper, digest);
    text.replace(text.find(digest), digest.size(), upper);
    WriteSave(text);
    Tov_SaveLoad::InitializeGame();
    EXPECT_TRUE(WasReset());
}

TEST_F(SaveLoadTest, UnusableFilesResetWithTheWarningAndNoCrash) {
    // Values a valid record would carry, so only the named defect can cause the reset.
    auto record = [](const std::string& level, const std::string& coins, const std::string& players) {
        return "{\"Level\": " + level + ", \"Coins\": " + coins + ", \"players\": " + players +
               ", \"hashOfSaveData\": \"00\"}";
    };
    // A file that is too large but otherwise perfect: its digest matches.
    SaveData big(2, 3, std::vector<PlayerSaveableAttributes>{{std::string(600000, 'x'), false},
                                                             {std::string(600000, 'y'), true}});
    // The digest is taken from a copy that has none yet, as the canonical text requires, and then
    // stored in the big record. Two names of 600000 bytes make over 1200000 bytes, more than the
    // 1048576 of 1 MiB.
    big.hashOfSaveData = Tov_SaveLoad::HashGenerator(SaveData(2, 3, big.players).ToText());

    struct Case {
        const char* what;
        std::string text;
    };
    // The integer cases sit one step outside the 32-bit range: 2147483648 is the maximum plus one,
    // -2147483649 the minimum minus one. 1e400 does not fit even a double, and the 100000 nested
    // arrays would exhaust the stack of a parser that recursed without a limit.
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"not JSON", "this is not a progress file"},
        {"cut off mid-write", "{\n  \"Level\": 3,\n  \"Coi"},
        {"top level array", "[1, 2, 3]"},
        {"top level null", "null"},
        {"Level as text", record("\"3\"", "0", "[]")},
        {"Coins with a fraction", record("1", "1.5", "[]")},
        {"Coins as bool", record("1", "true", "[]")},
        {"Coins above 32 bits", record("1", "2147483648", "[]")},
        {"Level below 32 bits", record("-2147483649", "0", "[]")},
        {"Coins far outside 64 bits", record("1", "1e400", "[]")},
        {"players an object", record("1", "0", "{\"Name\": \"Bolt\"}")},
        {"players a string", record("1", "0", "\"Bolt\"")},
        {"a player not an object", record("1", "0", "[1]")},
        {"Name not a string", record("1", "0", "[{\"Name\": 5, \"Locked\": true}]")},
        {"Locked not a bool", record("1", "0", "[{\"Name\": \"Bolt\", \"Locked\": \"yes\"}]")},
        {"digest not a string", "{\"Level\": 1, \"Coins\": 0, \"players\": [], \"hashOfSaveData\": 5}"},
        {"nested absurdly deep", "{\"Level\": 1, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"invalid UTF-8", record("1", "0", "[{\"Name\": \"\xff\xfe\", \"Locked\": true}]")},
        {"larger than 1 MiB", big.ToText()},
    };
    // Checks the table itself: if the size limit is raised above this text, the test stops here
    // instead of running a case that is no longer too large.
    ASSERT_GT(big.ToText().size(), Tov_SaveLoad::kMaxFileBytes);
    for (const Case& c : cases) {
        NewProcess();
        log_.Clear();
        WriteSave(c.text);
        Tov_SaveLoad::InitializeGame();
        ExpectDefaults();
        EXPECT_EQ(log_.Count(LogLevel::Warning, kModified), 1) << c.what;
        // An unusable file counts as a warning, not an error, because the game recovers from it by
        // itself.
        EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0) << c.what;
        EXPECT_TRUE(SaveVerifies()) << c.what;
    }
}

TEST_F(SaveLoadTest, ThirtyTwoBitExtremesAreValidValues) {
    // These are the last accepted values on each side; the table of unusable files holds their
    // neighbours one step beyond.
    SaveEarlier(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min());
    Tov_SaveLoad::InitializeGame();
    EXPECT_FALSE(WasReset());
    EXPECT_EQ(SaveData::Instance->Level, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaveData::Instance->Coins, std::numeric_limits<int32_t>::min());
}

TEST_F(SaveLoadTest, MissingMembersKeepTheirDefaults) {
    // Only Level and a matching digest: Coins and players stay at their defaults.
    SaveData expected(6, 0, std::nullopt);
    // The digest belongs to the full text of a record with Level 6, no coins and no players, not
    // to the short text written below. It matches only if the loader fills in the absent members
    // with those same defaults before it verifies.
    const std::string digest = Tov_SaveLoad::HashGenerator(expected.ToText());
    WriteSave("{\"Level\": 6, \"hashOfSaveData\": \"" + digest + "\"}");
    Tov_SaveLoad::InitializeGame();
    EXPECT_FALSE(WasReset());
    EXPECT_EQ(SaveData::Instance->Level, 6);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_FALSE(SaveData::Instance->players);
}

TEST_F(SaveLoadTest, ResetFromTheMenuStartsAFreshRecordAndFile) {
    SaveEarlier(5, 900);
    Tov_SaveLoad::InitializeGame();
    // This second shared_ptr keeps the old record alive, so the test can show that the reset puts
    // a new object in Instance instead of clearing the old one in place.
    std::shared_ptr<SaveData> old = SaveData::Instance;
    ASSERT_EQ(old->Coins, 900);
    log_.Clear();

    Tov_SaveLoad::ResetProgress();
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_NE(SaveData::Instance, old);
    ExpectDefaults();
    EXPECT_EQ(old->Coins, 900) << "a holder of the old record still has a valid object";
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "New Game Creation Successful --> " + SavePath()));
    EXPECT_TRUE(Files::Exists(SavePath()));
    EXPECT_TRUE(SaveVerifies());
    EXPECT_NE(ReadSave().find("\"Coins\": 0"), std::string::npos);
}

TEST_F(SaveLoadTest, DeleteProgressWithoutAFileDoesNothing) {
    Tov_SaveLoad::DeleteProgress();
    EXPECT_FALSE(Files::Exists(SavePath()));
    EXPECT_EQ(log_.Lines().size(), 0u);
}

TEST_F(SaveLoadTest, InterruptedSaveKeepsThePreviousFileWhole) {
    // Announces the error line that the failed save below logs on purpose.
    testing_support::ExpectErrorLinesStartingWith("Could not save the progress to ");
    SaveEarlier(3, 0);
    Tov_SaveLoad::InitializeGame();
    const std::string before = ReadSave();
    SaveData::Instance->Coins = 500;

    Files::SimulateCrashBeforeRename(true);
    Tov_SaveLoad::SaveProgress();
    // Switched off straight after the one save, since the setting belongs to no object of this
    // test and would otherwise affect later saves too.
    Files::SimulateCrashBeforeRename(false);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(SaveData::Instance->Coins, 500) << "the progress stays in memory";
    EXPECT_EQ(ReadSave(), before);

    // The next process finds the old progress, not a reset.
    NewProcess();
    log_.Clear();
    Tov_SaveLoad::InitializeGame();
    EXPECT_FALSE(WasReset());
    // The file still has Level 3 and 0 coins; the 500 coins lived only in memory and went with the
    // old process.
    EXPECT_EQ(SaveData::Instance->Level, 3);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
}

TEST_F(SaveLoadTest, SaveIntoAFolderThatCannotExistLogsAndTheGameGoesOn) {
    testing_support::ExpectErrorLinesStartingWith("Could not create the folder ");
    testing_support::ExpectErrorLinesStartingWith("Could not save the progress to ");
    // A regular file where the folder should be: no process, root included, can create it.
    const std::string blocker = Paths::Join(dataDir(), "blocker");
    // Written while the data folder is still the usual one; only afterwards is the folder moved to
    // a path beneath this file.
    ASSERT_TRUE(Files::WriteAtomic(blocker, "x"));
    Paths::SetDataFolder(Paths::Join(blocker, "data"));

    Tov_SaveLoad::InitializeGame();  // first launch: the new file cannot be written
    ExpectDefaults();
    // At least one, not exactly one: the folder and the save can each log a line of their own.
    EXPECT_GE(log_.CountLevel(LogLevel::Error), 1);
    SaveData::Instance->Coins = 30;
    // Cleared so that the second save has to report its own failure; the lines from the first
    // launch would otherwise satisfy the check.
    log_.Clear();
    Tov_SaveLoad::SaveProgress();
    EXPECT_GE(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(SaveData::Instance->Coins, 30);
}

TEST_F(SaveLoadTest, SaveWithoutARecordIsAnErrorNotACrash) {
    testing_support::ExpectErrorLine("There is no progress to save yet.");
    Tov_SaveLoad::SaveProgress();
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_FALSE(Files::Exists(SavePath()));
}

TEST(SaveDataText, HashGeneratorIsLowercaseSha256) {
    // This is the well-known SHA-256 test value for "abc", so it checks the algorithm and the
    // lowercase hex form without using the game's own output.
    EXPECT_EQ(Tov_SaveLoad::HashGenerator("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(SaveDataText, BadMemberLeavesTheRecordUnchanged) {
    SaveData d(4, 40, std::vector<PlayerSaveableAttributes>{{"Bolt", true}});
    std::string why;
    // Level is valid and comes before the bad Coins. A reader that stored members as it met them
    // would leave Level at 9, so the whole text has to be checked before anything is changed.
    EXPECT_FALSE(d.ReadFrom("{\"Level\": 9, \"Coins\": \"lots\"}", &why));
    EXPECT_NE(why.find("Coins"), std::string::npos);
    EXPECT_EQ(d.Level, 4);
    EXPECT_EQ(d.Coins, 40);
    // Members absent from the text keep the record's current values, not the defaults: Level stays
    // 4 and the player stays in the list. The unknown member is ignored.
    EXPECT_TRUE(d.ReadFrom("{\"Coins\": 41, \"unknown\": {}}"));
    EXPECT_EQ(d.Level, 4);
    EXPECT_EQ(d.Coins, 41);
    ASSERT_TRUE(d.players);
    EXPECT_EQ(d.players->size(), 1u);
}

}  // namespace
