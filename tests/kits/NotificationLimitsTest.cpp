// The notification schedule as a hostile or very old file may hold it: fire times the clock
// cannot hold, ids at and past the int limits, tens of thousands of entries, a second copy of
// the game. Read in range and logged, never undefined behaviour.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "engine/kits/DesktopNotifications.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using namespace std::chrono_literals;
using testing_support::EngineTest;

namespace {

// Writes schedule files by hand, starts DesktopNotifications on them with a fixed clock, and
// compares what was loaded with what was logged. The tests share the data folder and the captured
// log, so a file has to be written before Start(), and the log cleared wherever one load's
// warnings are counted apart from another's. Several tests then save, reload or schedule again,
// which shows that the state left by a damaged schedule can still be worked with.
class NotificationLimitsTest : public EngineTest {
protected:
    // The lock is static state of the process, not of the fixture, so it is let go here before
    // another test uses a data folder.
    ~NotificationLimitsTest() override { DataFolderLock::Release(); }
    std::string FilePath() const { return Paths::Join(dataDir(), DesktopNotifications::kFileName); }
    // The stream is a temporary: it truncates the old file and is flushed and closed at the end of
    // the statement, so a Start() that follows reads the whole text.
    void WriteFile(const std::string& text) const { std::ofstream(FilePath(), std::ios::binary) << text; }
    // The id and fire time go in unquoted, as JSON numbers. They are passed as strings so that a
    // case can write a number no int64_t holds, such as 18446744073709551615.
    static std::string Entry(const std::string& id, const std::string& fireTime, const std::string& status = "scheduled") {
        return R"({"id": )" + id + R"(, "channel": "c", "title": "t", "text": "x", "smallIcon": "s", "largeIcon": "l", "fireTime": )" +
               fireTime + R"(, "status": ")" + status + R"("})";
    }
    std::unique_ptr<DesktopNotifications> Start() {
        // The clock reads `now` through the fixture at each call, so the returned object must not
        // outlive the fixture.
        return std::make_unique<DesktopNotifications>([this] { return now; });
    }
    // In the file's milliseconds this is 1700000000000, between the 1600000000000 and
    // 1800000000000 used below as a past and a future fire time.
    WallClock::time_point now = WallClock::time_point(std::chrono::seconds(1'700'000'000));
};

TEST_F(NotificationLimitsTest, FireTimesTheClockCannotHoldAreReadAsTheNearestItCanAndLoggedOnce) {
    // duration_cast drops the fraction toward zero, so this is the last whole millisecond that
    // converts back without overflow; latest + 1 is the first that does not.
    const int64_t latest = std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::duration::max()).count();
    const int64_t earliest = std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::duration::min()).count();
    struct Case {
        std::string fireTime;
        NotificationStatus status;  // at load, with the clock at 2023
        int64_t readAs;
        bool logged;
    };
    // Times clamped to the late end stay in the future and load as Scheduled; those at the early
    // end are past and load as Delivered. 18446744073709551615 squeezed into an int64_t would be
    // -1, a past time, and would show up here as Delivered.
    const Case cases[] = {
        {"9223372036854775807", NotificationStatus::Scheduled, latest, true},
        {"18446744073709551615", NotificationStatus::Scheduled, latest, true},
        {std::to_string(latest + 1), NotificationStatus::Scheduled, latest, true},
        {std::to_string(latest), NotificationStatus::Scheduled, latest, false},
        {"-9223372036854775808", NotificationStatus::Delivered, earliest, true},
        {std::to_string(earliest), NotificationStatus::Delivered, earliest, false},
        {"1800000000000", NotificationStatus::Scheduled, 1800000000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fireTime);
        WriteFile(R"({"nextId": 2, "channels": [], "notifications": [)" + Entry("1", c.fireTime) + "]}");
        log_.Clear();
        auto s = Start();
        EXPECT_EQ(s->Status(1), c.status);
        ASSERT_TRUE(s->Find(1));
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(s->Find(1)->content.fireTime.time_since_epoch())
                      .count(),
                  c.readAs);
        EXPECT_EQ(log_.Count(LogLevel::Warning,
                             "The notification schedule " + FilePath() +
                                 ": notification 1 (id 1) has a fire time beyond what the clock can hold; it is read as " +
                                 std::to_string(c.readAs)),
                  c.logged ? 1 : 0);
        // What is saved back is in range: the next start reads it without a word.
        s->Tick();
        s->Cancel(99);
        // Replacing entry 1 with its own content sends the clamped time, not the number first
        // written in the file, through a save.
        s->Replace(1, s->Find(1)->content, "c");
        // Drops the first load's warning, so the count below belongs to the second load alone.
        log_.Clear();
        auto again = Start();
        EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 0);
        EXPECT_EQ(again->Find(1)->content.fireTime, s->Find(1)->content.fireTime);
    }
}

// Only 2147483647 fits an int. 2147483648 and -2147483649 are one past either end, and 4294967297
// is 2^32 + 1, which would become id 1 if cut to 32 bits.
TEST_F(NotificationLimitsTest, IdsOutsideTheIntRangeAreSkippedAndTheCounterWraps) {
    WriteFile(R"({"nextId": 18446744073709551615, "channels": [{"id": "c", "name": "n", "description": "d", "importance": 18446744073709551615}],
                 "notifications": [)" +
              Entry("2147483647", "1800000000000") + "," + Entry("2147483648", "1800000000000") + "," +
              Entry("4294967297", "1800000000000") + "," + Entry("-2147483649", "1800000000000") + "]}");
    auto s = Start();
    EXPECT_EQ(s->Status(INT_MAX), NotificationStatus::Scheduled);
    EXPECT_EQ(s->Status(1), NotificationStatus::Unknown) << "4294967297 is not read as 1";
    // One warning for each skipped id; the oversized nextId and importance are brought into range
    // without one.
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 3);
    ASSERT_EQ(s->channels().size(), 1u);
    EXPECT_EQ(s->channels()[0].importance, INT_MAX);
    EXPECT_EQ(s->Schedule({"t", "x", "s", "l", now + 1h}, "c"), 1) << "past the largest id they wrap to 1";
}

TEST_F(NotificationLimitsTest, ALargeScheduleLoadsWholeWithDuplicatesSkippedAndLogLinesBounded) {
    constexpr int kEntries = 95000;
    std::string text = R"({"nextId": 1, "channels": [], "notifications": [)";
    for (int i = 1; i <= kEntries; ++i) {
        // Every thousandth id repeats the one before it.
        const int id = i % 1000 == 0 ? i - 1 : i;
        // The repeats fall on even i, so the second 999 says "delivered" with a past time while
        // the first says "scheduled". Status(999) below therefore tells which of the two was kept:
        // the first.
        text += (i > 1 ? "," : "") + Entry(std::to_string(id), i % 2 ? "1800000000000" : "1600000000000",
                                           i % 2 ? "scheduled" : "delivered");
    }
    text += "]}";
    auto s = Start();
    s->LoadFromText(text);
    EXPECT_EQ(s->Status(1), NotificationStatus::Scheduled);
    EXPECT_EQ(s->Status(2), NotificationStatus::Delivered);
    EXPECT_EQ(s->Status(999), NotificationStatus::Scheduled);
    // Entry 1000 was written with id 999, so no entry carries the id 1000.
    EXPECT_EQ(s->Status(1000), NotificationStatus::Unknown);
    EXPECT_EQ(s->Status(kEntries - 1), NotificationStatus::Scheduled);
    const int duplicates = kEntries / 1000;
    // 95000 / 1000 gives 95 duplicates. The first kMaxEntryLines get a line each and the rest
    // share one closing line, hence the + 1.
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), DesktopNotifications::kMaxEntryLines + 1);
    EXPECT_EQ(log_.Lines().back().text, "The notification schedule " + FilePath() + " has " +
                                            std::to_string(duplicates - DesktopNotifications::kMaxEntryLines) +
                                            " more damaged entries; they are skipped or read as above");
    // The file's nextId of 1 is already taken. The largest id present is 94999, because the last
    // entry repeats it, so the next one is 95000.
    EXPECT_EQ(s->Schedule({"t", "x", "s", "l", now + 1h}, "c"), kEntries) << "the next free id after the largest";
}

TEST_F(NotificationLimitsTest, ACopyThatDoesNotOwnTheDataFolderKeepsItsScheduleInMemory) {
    WriteFile(R"({"nextId": 2, "channels": [], "notifications": [)" + Entry("1", "1800000000000") + "]}");
    const std::string before = Files::ReadAll(FilePath()).value_or("");
    // A flock belongs to the open file description, so this second descriptor conflicts with the
    // engine's own even inside one process. It is locked before Start() to play the other copy of
    // the game.
    const int other = ::open(Paths::Join(dataDir(), DataFolderLock::kFileName).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    auto s = Start();
    const int id = s->Schedule({"t", "x", "s", "l", now + 1h}, "c");
    EXPECT_EQ(s->Status(id), NotificationStatus::Scheduled);
    // The saved entry is still read; only writing back is held off, as the unchanged bytes below
    // show.
    EXPECT_EQ(s->Status(1), NotificationStatus::Scheduled);
    EXPECT_EQ(Files::ReadAll(FilePath()).value_or(""), before);
    ::close(other);
}

}  // namespace
