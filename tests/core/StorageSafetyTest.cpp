// What the storage layer guarantees against unlucky or hostile folders: temporaries that nothing
// planted can block or redirect, reads that never hang, single ownership of the data folder,
// damaged or unreadable settings kept as they are, and a home folder found without $HOME.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/storage/DataFolderLock.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Unprivileged.h"

using namespace engine;
using testing_support::EngineTest;
namespace fs = std::filesystem;

namespace {

// Sets up awkward files and folders on a real disk and checks what the storage layer does with
// them. Steps that might hang, need fewer rights or must act as another process run in a child
// process, which can report back only through its exit status and the files it leaves. The
// settings store and the folder lock are state shared by the whole process: tests call Reload
// after planting a settings file, and the fixture's destructor releases the lock. Write goes
// around the storage layer to plant content, while Read goes through it.
void Write(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}
// The marker text keeps a failed read distinct from an empty file and makes it visible in the
// failure message.
std::string Read(const std::string& path) { return Files::ReadAll(path).value_or("<unreadable>"); }

// Runs `step` in a forked child and reports whether it finished within `seconds` (a step that
// hangs is killed); its exit status in `status`.
bool FinishesWithin(double seconds, const std::function<int()>& step, int& status) {
    // The child works on a copy of this process's memory, so variables that step changes are
    // unchanged here. What it does to files is shared and can be checked afterwards.
    pid_t pid = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the stream
    // buffers it copied from the parent, and keeps it from going on with the rest of the tests.
    if (pid == 0) ::_exit(step());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int st = 0;
    while (std::chrono::steady_clock::now() < end) {
        // With WNOHANG the call returns 0 while the child is still running, so the deadline is
        // looked at again on each round.
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            // A child ended by a signal has no exit code. It is reported as -1, which lies outside
            // the 0 to 255 an exit status can hold.
            status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    // The killed child has been waited for, so no zombie remains. The status is not touched on
    // this path, which is why callers start it at -1.
    return false;
}

// Files in `folder` whose name starts with `prefix`.
int CountStartingWith(const std::string& folder, const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the name, which makes it
    // a prefix test. Links and folders are counted as well as files.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

class StorageSafetyTest : public EngineTest {
protected:
    // The lock belongs to the process and would carry over into the next test. The destructor also
    // runs when a failed ASSERT ends a test early.
    ~StorageSafetyTest() override { DataFolderLock::Release(); }
    std::string Path(const std::string& name) const { return Paths::Join(dataDir(), name); }
};

// --- Temporary files ---

TEST_F(StorageSafetyTest, WhatSitsAtTheOldTemporaryNameNeitherBlocksNorRedirectsAWrite) {
    // One kind of obstacle: make puts it at the path tmp, and the links among them point at or
    // beside the victim file.
    struct Plant {
        const char* what;
        std::function<void(const std::string& tmp, const std::string& victim)> make;
    };
    const Plant plants[] = {
        {"a pipe", [](const std::string& tmp, const std::string&) { ASSERT_EQ(::mkfifo(tmp.c_str(), 0644), 0); }},
        {"a link to another file",
         [](const std::string& tmp, const std::string& victim) { ASSERT_EQ(::symlink(victim.c_str(), tmp.c_str()), 0); }},
        {"a dangling link",
         [](const std::string& tmp, const std::string& victim) {
             // Opening a dangling link for creation would create the file it points to. The later
             // check that no ".absent" file exists shows that the write did not go through the
             // link.
             ASSERT_EQ(::symlink((victim + ".absent").c_str(), tmp.c_str()), 0);
         }},
        {"a folder", [](const std::string& tmp, const std::string&) { ASSERT_EQ(::mkdir(tmp.c_str(), 0755), 0); }},
    };
    for (const char* name : {"SavedGame.json", "settings.json"}) {
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(name) + " with " + plant.what);
            const std::string target = Path(name), victim = Path("victim.txt");
            // The obstacle of the round before may still be there, possibly as a folder, and
            // mkfifo, symlink and mkdir all fail on a name that exists.
            fs::remove_all(target + ".tmp");
            Write(victim, "precious");
            Write(target, "old");
            plant.make(target + ".tmp", victim);
            int status = -1;
            // Opening a pipe for writing blocks until someone reads from it. In a child, such a
            // hang costs five seconds and not the whole run.
            const bool finished =
                FinishesWithin(5.0, [&] { return Files::WriteAtomic(target, "new content") ? 0 : 1; }, status);
            ASSERT_TRUE(finished) << "the write hung";
            EXPECT_EQ(status, 0);
            EXPECT_EQ(Read(target), "new content");
            // If the write had followed the link, the new content would have landed here.
            EXPECT_EQ(Read(victim), "precious");
            EXPECT_FALSE(fs::exists(victim + ".absent"));
        }
    }
}

TEST_F(StorageSafetyTest, EveryWriteHasItsOwnTemporaryAndLeavesNoneBehind) {
    const std::string target = Path("SavedGame.json");
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Files::WriteAtomic(target, "v" + std::to_string(i)));
    EXPECT_EQ(Read(target), "v19");
    // The prefix ends without a dot, so a leftover under the plain ".tmp" name would be counted
    // too.
    EXPECT_EQ(CountStartingWith(dataDir(), "SavedGame.json.tmp"), 0);

    // A crash between write and rename leaves a temporary under a name of its own each time.
    Files::SimulateCrashBeforeRename(true);
    // Two failed writes have to leave two files behind. With a shared name the second would reuse
    // the first and the count below would be 1.
    EXPECT_FALSE(Files::WriteAtomic(target, "lost 1"));
    EXPECT_FALSE(Files::WriteAtomic(target, "lost 2"));
    // The switch is static and would make later writes in this process fail as well.
    Files::SimulateCrashBeforeRename(false);
    EXPECT_EQ(CountStartingWith(dataDir(), "SavedGame.json.tmp."), 2);
    EXPECT_EQ(Read(target), "v19");
}

TEST_F(StorageSafetyTest, StaleTemporariesGoAndFreshOnesAndOtherFilesStay) {
    const std::string target = Path("SavedGame.json");
    Write(target, "kept");
    // Entries marked stale are dated an hour back; the others keep the time at which they are
    // created below.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Here stale says whether the file is made old, and removed says whether the sweep is expected
    // to take it. Old age alone is not enough: two old files have names that do not belong to this
    // target.
    struct Entry {
        std::string name;
        bool stale;
        bool removed;
    };
    const Entry entries[] = {
        {"SavedGame.json.tmp", true, true},            // the fixed name of earlier builds
        {"SavedGame.json.tmp.123.1.abcdef01", true, true},
        {"SavedGame.json.tmp.456.2.abcdef02", false, false},  // a write that may be under way
        {"SavedGame.json.tmpx", true, false},          // not one of ours
        {"settings.json.tmp.1.1.0", true, false},      // another file's
    };
    for (const Entry& e : entries) {
        Write(Path(e.name), "x");
        if (e.stale) fs::last_write_time(Path(e.name), old);
    }
    ::symlink("SavedGame.json", Path("SavedGame.json.tmp.9.9.link").c_str());
    // The two are the plain ".tmp" file and the old one with a suffix. The link also has a
    // matching name but is not counted.
    EXPECT_EQ(Files::RemoveStaleTemporaries(target), 2);
    // The check goes both ways: removed entries must be gone and the rest must still exist.
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(Path(e.name)), !e.removed) << e.name;
    EXPECT_TRUE(fs::is_symlink(Path("SavedGame.json.tmp.9.9.link"))) << "only regular files are removed";
    // The planted link points at this file, so a sweep that followed links could have cost the
    // saved game itself.
    EXPECT_EQ(Read(target), "kept");
}

// --- Reads ---

TEST_F(StorageSafetyTest, ReadTellsMissingFromUnreadableAndNeverBlocks) {
    Write(Path("file"), "text");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    // A link to itself can never be resolved, so the system gives up with an error other than "not
    // found".
    ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
    struct Case {
        const char* name;
        Files::ReadStatus status;
    };
    // Things that exist but are not regular files count as missing, as does a path that goes
    // through a file as if it were a folder. Only the loop, where it cannot be told what is there,
    // counts as unreadable.
    for (const Case& c : {Case{"file", Files::ReadStatus::Ok}, Case{"absent", Files::ReadStatus::Missing},
                          Case{"file/below", Files::ReadStatus::Missing}, Case{"pipe", Files::ReadStatus::Missing},
                          Case{"folder", Files::ReadStatus::Missing}, Case{"loop", Files::ReadStatus::Unreadable}}) {
        int status = -1;
        // The enum value travels as the child's exit status, so it has to fit into 0 to 255.
        ASSERT_TRUE(FinishesWithin(5.0, [&] { return static_cast<int>(Files::Read(Path(c.name)).status); }, status))
            << c.name << " hung";
        EXPECT_EQ(status, static_cast<int>(c.status)) << c.name;
    }
    // The file holds four bytes and the limit is three. The result is a status of its own, not the
    // first three bytes.
    EXPECT_EQ(Files::Read(Path("file"), 3).status, Files::ReadStatus::TooLarge);

    // Permissions, as a user they bind.
    ::chmod(Path("file").c_str(), 0);
    // Root can read a file whatever its mode, so under root the refusal shows only in a process
    // that has given up that right.
    testing_support::GiveToUnprivileged(dataDir());
    const std::string file = Path("file");
    EXPECT_EQ(testing_support::RunUnprivileged([&] { return static_cast<int>(Files::Read(file).status); }),
              static_cast<int>(Files::ReadStatus::Unreadable));
}

// --- The data folder's lock ---

TEST_F(StorageSafetyTest, TheFirstCopyOwnsTheDataFolderAndASecondOneOnlyReads) {
    EXPECT_EQ(DataFolderLock::Acquire(), DataFolderLock::State::Owned);
    EXPECT_TRUE(DataFolderLock::MayWrite());
    // The owner writes its process number and a newline into the lock file. The second copy below
    // compares HolderPid with its parent's number.
    EXPECT_EQ(Read(Path(DataFolderLock::kFileName)), std::to_string(::getpid()) + "\n");

    // A second copy: another process on the same folder.
    const std::string folder = dataDir();
    auto secondCopy = [folder] {
        // A forked child shares the parent's open lock file. Closing the child's descriptor leaves
        // the parent's flock in place, whereas an explicit unlock would drop it for both.
        DataFolderLock::Release();  // forget what the parent held
        Paths::SetDataFolder(folder);
        // The parent is still alive and waiting for this child, so getppid gives the process that
        // holds the lock.
        const bool reader = DataFolderLock::Acquire() == DataFolderLock::State::HeldElsewhere &&
                            !DataFolderLock::MayWrite() && DataFolderLock::HolderPid() == ::getppid();
        return reader ? 0 : 1;
    };
    pid_t child = ::fork();
    if (child == 0) ::_exit(secondCopy());
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second copy did not see the lock";

    // Once the first copy ends, the next one owns the folder.
    DataFolderLock::Release();
    // This child is forked after the release, so it inherits no lock and has to take one itself.
    child = ::fork();
    if (child == 0) {
        Paths::SetDataFolder(folder);
        ::_exit(DataFolderLock::Acquire() == DataFolderLock::State::Owned ? 0 : 1);
    }
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(StorageSafetyTest, ACopyThatStartedSecondStaysAReaderAndAFolderChangeTakesTheNewLock) {
    // Another copy holds the folder (another open file on the lock, as another process has).
    const int other = ::open(Path(DataFolderLock::kFileName).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    // flock sets separate opens of a file against each other even within one process, so no second
    // process is needed here. LOCK_NB makes it fail at once where it would otherwise wait.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(DataFolderLock::Acquire(), DataFolderLock::State::HeldElsewhere);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Another copy of the game is using the data folder " + dataDir() +
                                                     "; this copy reads it but writes nothing there."));
    ::close(other);  // the other copy ends
    // The lock is free again, yet the first answer stays in force for this folder. Otherwise this
    // copy could save its older data over what the other one wrote.
    EXPECT_EQ(DataFolderLock::Acquire(), DataFolderLock::State::HeldElsewhere)
        << "what this copy holds is older than the file by now";

    testing_support::TempDir elsewhere;
    // The lasting refusal belongs to the old folder only; after the change, Acquire tries the lock
    // of the new one.
    Paths::SetDataFolder(elsewhere.path());
    EXPECT_EQ(DataFolderLock::Acquire(), DataFolderLock::State::Owned);
    EXPECT_EQ(DataFolderLock::Folder(), elsewhere.path());
}

TEST_F(StorageSafetyTest, AFolderThatCannotBeLockedStillLetsWritesTry) {
    ::chmod(dataDir().c_str(), 0555);
    testing_support::GiveToUnprivileged(dataDir());
    const std::string folder = dataDir();
    // The folder's mode was set to 0555, which does not stop root from creating files, so the
    // attempt runs as an unprivileged user.
    const int status = testing_support::RunUnprivileged([folder] {
        // The parent's log cannot see lines written in the child, so the child captures its own
        // and judges them there.
        LogCapture log;
        Paths::SetDataFolder(folder);  // read-only: no lock file can be made
        // Unavailable differs from HeldElsewhere: no other copy is known to hold the folder, so
        // writing remains allowed.
        const bool tries = DataFolderLock::Acquire() == DataFolderLock::State::Unavailable && DataFolderLock::MayWrite();
        const bool saidOnce = log.CountLevel(LogLevel::Warning) == 1;
        // One bit for each check: 1 means a wrong state, 2 a wrong number of warnings, 3 both.
        return (tries ? 0 : 1) | (saidOnce ? 0 : 2);
    });
    ::chmod(dataDir().c_str(), 0755);
    EXPECT_EQ(status, 0);
}

// --- Settings ---

TEST_F(StorageSafetyTest, ADamagedSettingsFileIsKeptBesideTheNewOne) {
    // This is valid JSON, refused for its size alone: the padding fills the limit by itself and
    // the keys and braces take it over.
    const std::string big = "{\"Mode\": 1, \"pad\": \"" + std::string(Settings::kMaxFileBytes, 'x') + "\"}";
    struct Case {
        const char* name;
        std::string text;
        std::string why;
    };
    // Each case names a text and a part of the reason the warning must give. The array parses well
    // and is refused only because the top level has to be an object.
    const Case cases[] = {
        {"trailing comma", "{\"Mode\": 1, \"Bullets\": 30,}", "parse error"},
        {"not an object", "[1, 2, 3]", "not a JSON object"},
        {"not text", "\xff\xfe", "parse error"},
        {"too large", big, "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also removes the copy kept in the round before. If that stayed, the next copy would
        // get the name ending in ".2".
        fs::remove_all(configDir());
        fs::create_directories(configDir());
        Write(Settings::FilePath(), c.text);
        Settings::Reload();
        // Clearing the log after Reload and still finding a warning below shows that the file is
        // read at the first access, not in Reload.
        log_.Clear();
        // Two of the damaged texts contain Mode 1, so getting the default 5 shows that nothing is
        // salvaged from them.
        EXPECT_EQ(Settings::GetInt("Mode", 5), 5);
        const std::string kept = Settings::FilePath() + ".damaged";
        ASSERT_EQ(log_.CountLevel(LogLevel::Warning), 1);
        EXPECT_NE(log_.Lines()[0].text.find(c.why), std::string::npos) << log_.Lines()[0].text;
        EXPECT_NE(log_.Lines()[0].text.find("it is kept as " + kept), std::string::npos) << log_.Lines()[0].text;
        Settings::SetInt("Mode", 0);  // a change saves a new file ...
        Settings::Save();             // ... and so does the end of the run
        EXPECT_EQ(Read(kept), c.text) << "the damaged file is kept byte for byte";
        // Only the key set in this run is in the new file. Text that fails to parse becomes a null
        // value, which does not equal the expected object.
        EXPECT_EQ(JsonText::Parse(Read(Settings::FilePath())).value_or(Json()), Json({{"Mode", 0}}));
    }

    // A second damaged file does not replace the first copy.
    Write(Settings::FilePath(), "{second");
    // The last round of the loop left its copy of the large text at ".damaged", so this one has to
    // take the next name.
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("Mode", 5), 5);
    EXPECT_EQ(Read(Settings::FilePath() + ".damaged"), big);
    EXPECT_EQ(Read(Settings::FilePath() + ".damaged.2"), "{second");
}

TEST_F(StorageSafetyTest, SettingsTheStoreCannotHoldAreLoggedByNameAndTheFileKept) {
    // Big is the largest signed 32-bit number and must be kept. SHOW_GARAGE is 2 to the power of
    // 32, whose low 32 bits are all zero, so plain truncation would turn it into an ordinary 0.
    const std::string text =
        R"({"Mode": 1, "Bullets": 2.5, "FirstTime": true, "SHOW_GARAGE": 4294967296, "List": [1], "Name": "x", "Big": 2147483647})";
    Write(Settings::FilePath(), text);
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("Mode"), 1);
    EXPECT_EQ(Settings::GetInt("Big"), 2147483647);
    EXPECT_EQ(Settings::GetString("Name"), "x");
    EXPECT_FALSE(Settings::HasKey("Bullets"));
    const std::string kept = Settings::FilePath() + ".damaged";
    // One line covers all four dropped members, in the order they have in the file, and it appears
    // once although several reads came before.
    EXPECT_EQ(log_.Count(LogLevel::Warning,
                         "The settings file " + Settings::FilePath() +
                             " has members the store cannot hold, dropped: \"Bullets\" (a number that is not whole), "
                             "\"FirstTime\" (of type boolean), \"SHOW_GARAGE\" (a number outside 32 bits), \"List\" "
                             "(of type array); the file as it was is kept as " + kept + "."),
              1);
    EXPECT_EQ(Read(kept), text);
    EXPECT_EQ(Read(Settings::FilePath()), text) << "nothing is written until a setting changes";
}

TEST_F(StorageSafetyTest, ASettingIsSavedWhenItChangesAndOnlyThen) {
    Settings::SetInt("Mode", 1);
    Settings::SetString("Name", "robot");
    // No Save(): a run killed now keeps them.
    EXPECT_EQ(JsonText::Parse(Read(Settings::FilePath())).value_or(Json()), Json({{"Mode", 1}, {"Name", "robot"}}));

    // With the file deleted, any write would bring it back, so its absence afterwards shows that
    // none took place.
    fs::remove(Settings::FilePath());
    Settings::SetInt("Mode", 1);
    Settings::SetString("Name", "robot");
    Settings::DeleteKey("Absent");
    EXPECT_FALSE(fs::exists(Settings::FilePath())) << "an unchanged value writes nothing";

    Settings::DeleteKey("Name");
    // Mode is back although the file had been deleted: a change writes the whole store from
    // memory, not just the changed key.
    EXPECT_EQ(JsonText::Parse(Read(Settings::FilePath())).value_or(Json()), Json({{"Mode", 1}}));
    Settings::DeleteAll();
    // Deleting everything leaves a file with an empty object, not a missing file.
    EXPECT_EQ(JsonText::Parse(Read(Settings::FilePath())).value_or(Json()), Json::object());
}

TEST_F(StorageSafetyTest, AnUnreadableSettingsFileIsNeverWrittenOver) {
    Write(Settings::FilePath(), R"({"Mode": 1})");
    ::chmod(Settings::FilePath().c_str(), 0);
    testing_support::GiveToUnprivileged(configDir());
    const std::string config = configDir();
    const int status = testing_support::RunUnprivileged([config] {
        LogCapture log;
        Paths::SetConfigFolder(config);
        // The child starts with a copy of the parent's settings state, so it has to reload after
        // the folder is set.
        Settings::Reload();
        const bool empty = Settings::GetInt("Mode", 7) == 7;
        // Differs from the 1 in the file, so the comparison at the end of the test would notice if
        // this value had been written.
        Settings::SetInt("Mode", 0);
        const bool refused = !Settings::Save();
        // Both the change and the explicit Save run into the unreadable file, yet the error is
        // logged once.
        const bool said = log.Count(LogLevel::Error, "The settings file " + Settings::FilePath() +
                                                         " cannot be read (Permission denied); it is left as it is "
                                                         "and settings changed in this run are not saved.") == 1;
        return empty && refused && said ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    ::chmod(Settings::FilePath().c_str(), 0644);
    EXPECT_EQ(Read(Settings::FilePath()), R"({"Mode": 1})");
}

// --- Where the files live ---

TEST_F(StorageSafetyTest, WithoutHomeOrXdgTheHomeComesFromThePasswordDatabase) {
    // As the unprivileged user, whose home in the database is not the test's HOME (and, for
    // "nobody", does not exist, so nothing is made in a real home).
    const passwd* user = ::getpwuid(static_cast<uid_t>(testing_support::UnprivilegedUid()));
    ASSERT_TRUE(user && user->pw_dir);
    // getpwuid returns a pointer to storage that a later call may overwrite, so the folder name is
    // copied right away.
    const std::string home = user->pw_dir;
    const int status = testing_support::RunUnprivileged([home] {
        // The variables are cleared only in the child, so the environment of the other tests stays
        // as it was.
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "GEARSHIFT_DATA_DIR", "GEARSHIFT_CONFIG_DIR"})
            ::unsetenv(v);
        ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored, as XDG says
        Log::SetPrinting(false);
        // An empty folder takes away the fixture's override, so the paths below are worked out
        // from the environment and the password database.
        Paths::SetDataFolder("");
        Paths::SetConfigFolder("");
        const bool data = Paths::PersistentDataFolder() == home + "/.local/share/gearshift";
        const bool config = Paths::ConfigFolder() == home + "/.config/gearshift";
        // Bit 1 stands for a wrong data folder and bit 2 for a wrong settings folder.
        return (data ? 0 : 1) | (config ? 0 : 2);
    });
    EXPECT_EQ(status, 0);
}

TEST_F(StorageSafetyTest, WithNoHomeAtAllTheFilesStayInTheWorkingFolderAndTheLogSaysWhere) {
    // Only root may give a folder to another user and then become that user, which the child below
    // does.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a user without an entry in the password database";
    const std::string work = dataDir();
    int status = -1;
    ASSERT_TRUE(FinishesWithin(
        10.0,
        [&] {
            constexpr uid_t kNoSuchUser = 54321;
            // The order matters: the folder is handed over and entered while still root, and the
            // group is changed before the user, because after setuid the process may no longer
            // change its group.
            if (::getpwuid(kNoSuchUser) || ::chown(work.c_str(), kNoSuchUser, kNoSuchUser) != 0 ||
                ::chdir(work.c_str()) != 0 || ::setgid(kNoSuchUser) != 0 || ::setuid(kNoSuchUser) != 0)
                return 3;
            for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "GEARSHIFT_DATA_DIR"}) ::unsetenv(v);
            LogCapture log;
            Paths::SetDataFolder("");
            const std::string folder = Paths::PersistentDataFolder();
            // The path has to be absolute, and the folder must really have been created, which
            // works because the new user owns the working folder.
            const bool absolute = folder == work + "/.local/share/gearshift" && fs::is_directory(folder);
            const bool said = log.Count(LogLevel::Warning,
                                        "No home folder is known (HOME is not set and the password database has none "
                                        "for this user); the game keeps its files under " + work + " (progress in " +
                                            work + "/.local/share/gearshift, settings in " + work +
                                            "/.config/gearshift).") == 1;
            return (absolute ? 0 : 1) | (said ? 0 : 2);
        },
        status));
    EXPECT_EQ(status, 0);
}

}  // namespace
