// Settings store, data folder, whole-file writes, JSON limits and SHA-256.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Sha256.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks the everyday contract of the storage helpers: values that survive a reload, writes that
// replace a file whole or not at all, JSON parsing limits, digests and path joining. The settings
// store keeps its values in memory, so tests call Reload to make the next read come from disk.
// Write plants raw text directly, which is how damaged settings get past the store's own saving.
void Write(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Empty input still has a digest; what gets hashed then is the padding alone.
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(JsonText, KeepsMemberOrderAndRejectsDeepNesting) {
    // The keys are out of alphabetical order on purpose: a parser that sorted them would give "a"
    // first.
    auto j = JsonText::Parse(R"({"b":1,"a":2})");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->begin().key(), "b");
    EXPECT_EQ(JsonText::Pretty(*j), "{\n  \"b\": 1,\n  \"a\": 2\n}");
    // Nesting this deep could exhaust the stack of a recursive parser, so it must be refused with
    // a reason and not followed down.
    std::string deep(100000, '[');
    std::string why;
    EXPECT_FALSE(JsonText::Parse(deep + std::string(100000, ']'), &why));
    EXPECT_NE(why.find("deeper"), std::string::npos);
    EXPECT_FALSE(JsonText::Parse("{\"a\":"));
    // 63 levels must still be accepted, so the limit may not be set lower than that.
    EXPECT_TRUE(JsonText::Parse(std::string(63, '[') + std::string(63, ']')));
}

class StorageTest : public EngineTest {};

TEST_F(StorageTest, SettingsPersistAcrossReload) {
    EXPECT_EQ(Settings::GetInt("Mode"), 0);
    EXPECT_FALSE(Settings::HasKey("Mode"));
    Settings::SetInt("Mode", 1);
    Settings::SetString("Name", "robot");
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("Mode"), 1);
    EXPECT_EQ(Settings::GetString("Name"), "robot");
    // Name holds a string, so the integer read falls back to 7.
    EXPECT_EQ(Settings::GetInt("Name", 7), 7);  // wrong kind reads as the default
    EXPECT_EQ(Settings::FilePath(), configDir() + "/settings.json");
}

TEST_F(StorageTest, DamagedSettingsFileReadsAsEmptyWithOneWarning) {
    for (const char* bad : {"{not json", "[1,2,3]", "\xff\xfe"}) {
        Write(Settings::FilePath(), bad);
        Settings::Reload();
        log_.Clear();
        EXPECT_EQ(Settings::GetInt("Mode", 5), 5) << bad;
        EXPECT_EQ(Settings::GetInt("Other", 3), 3);
        // Two reads came before this, but the damage is reported once for each load.
        EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 1) << bad;
        Settings::SetInt("Mode", 1);
        EXPECT_TRUE(Settings::Save());
    }
}

TEST_F(StorageTest, WriteAtomicReplacesWholeOrNotAtAll) {
    std::string path = Paths::Join(dataDir(), "file.json");
    ASSERT_TRUE(Files::WriteAtomic(path, "old"));
    Files::SimulateCrashBeforeRename(true);
    EXPECT_FALSE(Files::WriteAtomic(path, "new"));
    Files::SimulateCrashBeforeRename(false);
    // The failed write got as far as the step before the rename, so the target still has its old
    // content.
    EXPECT_EQ(Files::ReadAll(path).value_or(""), "old");
    ASSERT_TRUE(Files::WriteAtomic(path, "new"));
    EXPECT_EQ(Files::ReadAll(path).value_or(""), "new");
    std::string error;
    // WriteAtomic does not create missing parent folders; it returns false and fills in the error
    // text.
    EXPECT_FALSE(Files::WriteAtomic(dataDir() + "/missing/folder/x", "y", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Files::Remove(path));
    EXPECT_TRUE(Files::Remove(path));  // already gone is fine
    EXPECT_FALSE(Files::Exists(path));
}

TEST_F(StorageTest, DataFolderFollowsTheOverride) {
    EXPECT_EQ(Paths::PersistentDataFolder(), dataDir());
    EXPECT_EQ(Paths::Join("a", "b"), "a/b");
    // A slash already at the end of the folder is not doubled.
    EXPECT_EQ(Paths::Join("a/", "b"), "a/b");
}

}  // namespace
