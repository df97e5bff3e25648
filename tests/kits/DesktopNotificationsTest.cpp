// The desktop notification service: ids, statuses, replace and cancel, the schedule kept in the
// data folder across restarts, damaged files, delivery while running and while closed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "engine/core/Time.h"
#include "engine/kits/DesktopNotifications.h"
#include "engine/kits/NotificationBanner.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace std::chrono_literals;
using testing_support::EngineTest;

namespace {

// Checks the desktop notification service against a clock the tests move by hand and a schedule
// file in the data folder. Start builds a service as a launch of the game would, makes it the
// current one and records what it reports in received. A second Start in the same test plays a
// restart, since the file is what links the two services. Time passes for the service only when
// now is changed, and what has fallen due is then reported on the next frame. References from an
// earlier Start are not used after a later one.
class DesktopNotificationsTest : public EngineTest {
protected:
    DesktopNotificationsTest() {
        NotificationService::Install(*engine_);
        MakeScene();
    }
    // The service's clock and its subscriber both point into this fixture, so the service is taken
    // out of use before now and received are destroyed.
    ~DesktopNotificationsTest() override { NotificationService::SetCurrent(nullptr); }

    // A service as at a start of the game, reading the data folder.
    DesktopNotifications& Start() {
        // The clock reads now at each call instead of copying it, so a test that moves now moves
        // the service's time as well.
        auto s = std::make_unique<DesktopNotifications>([this] { return now; });
        DesktopNotifications& ref = *s;
        NotificationService::SetCurrent(std::move(s));
        // Subscribed once the service is built, so received holds what is reported from then on.
        // It is not emptied by a restart.
        ref.Subscribe([this](const ReceivedNotification& n) { received.push_back(n); });
        return ref;
    }
    Notification At(WallClock::time_point t, const std::string& title = "Reminder") const {
        return {title, "Come back", "small", "large", t};
    }
    // Puts raw bytes in place of the schedule, with no newline translation, so damaged content
    // arrives exactly as written. It has to run before Start.
    void WriteFile(const std::string& text) {
        std::ofstream f(Paths::Join(dataDir(), DesktopNotifications::kFileName), std::ios::binary | std::ios::trunc);
        f << text;
    }

    // A fixed moment keeps the results independent of the machine's clock.
    WallClock::time_point now = WallClock::time_point(std::chrono::seconds(1'700'000'000));
    std::vector<ReceivedNotification> received;
};

TEST_F(DesktopNotificationsTest, ScheduleReplaceAndCancelByIdWithStatuses) {
    DesktopNotifications& s = Start();
    const int a = s.Schedule(At(now + 1h), "default_channel");
    // Two notifications alike except for their time still get ids of their own.
    const int b = s.Schedule(At(now + 2h), "default_channel");
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(s.Status(a), NotificationStatus::Scheduled);
    EXPECT_EQ(s.Status(0), NotificationStatus::Unknown);
    EXPECT_EQ(s.Status(12345), NotificationStatus::Unknown);

    // Replacing with a due time shows it at once, under the same id.
    s.Replace(a, At(now, "Now"), "default_channel");
    // No frame has run since Replace: a time equal to now already counts as due, and delivery
    // happens inside the call.
    EXPECT_EQ(s.Status(a), NotificationStatus::Delivered);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, a);
    EXPECT_EQ(received[0].content.title, "Now");
    EXPECT_EQ(received[0].channelId, "default_channel");

    // Replacing a shown one schedules it again; cancelling removes it in either state.
    s.Replace(a, At(now + 1h), "default_channel");
    EXPECT_EQ(s.Status(a), NotificationStatus::Scheduled);
    s.Cancel(a);
    s.Cancel(b);
    // Cancelling an id that was never given out does nothing, not even a warning; the count of 2
    // further down would show one.
    s.Cancel(999);
    EXPECT_EQ(s.Status(a), NotificationStatus::Unknown);
    EXPECT_EQ(s.Status(b), NotificationStatus::Unknown);

    // An id placed by Replace is never handed out again; ids of cancelled notifications neither.
    s.Replace(50, At(now + 1h), "default_channel");
    EXPECT_EQ(s.Status(50), NotificationStatus::Scheduled);
    const int c = s.Schedule(At(now + 1h), "default_channel");
    // Replace with 50 moved the counter on, so the next id lies beyond it.
    EXPECT_GT(c, 50);
    // Ids start above 0, so 0 and negative ones are refused with one warning each, and nothing is
    // stored under them.
    s.Replace(0, At(now), "default_channel");
    s.Replace(-3, At(now), "default_channel");
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 2);
    EXPECT_EQ(s.Status(0), NotificationStatus::Unknown);
}

TEST_F(DesktopNotificationsTest, WhatFallsDueWhileRunningIsShownAsABannerAndReported) {
    DesktopNotifications& s = Start();
    const int id = s.Schedule(At(now + 10s, "Daily reward"), "default_channel");
    // A frame alone brings nothing due, because the service's clock has not moved.
    Frames(1);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(scene().FindObjectOfType<NotificationBanner>(), nullptr);
    // Lands exactly on the fire time, which is enough to be due.
    now += 10s;
    Frames(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, id);
    EXPECT_EQ(s.Status(id), NotificationStatus::Delivered);
    auto* banner = scene().FindObjectOfType<NotificationBanner>();
    ASSERT_NE(banner, nullptr);
    // The banner joins title and text with a line break.
    EXPECT_EQ(banner->label->text, "Daily reward\nCome back");
    EXPECT_FALSE(banner->label->richText);  // the notification's text is shown as written
    Frames(5);
    EXPECT_EQ(received.size(), 1u);  // reported once

    // A second one reuses the banner; it leaves after its seconds of real time, paused or not.
    s.Schedule(At(now, "Second"), "default_channel");
    EXPECT_EQ(scene().FindObjectsOfType<NotificationBanner>().size(), 1u);
    EXPECT_EQ(banner->label->text, "Second\nCome back");
    Time::SetTimeScale(0.0f);
    // With game time stopped, the banner is still there half a second before its time is up and
    // gone half a second after it.
    RunFor(NotificationBanner::kDefaultSeconds - 0.5f);
    EXPECT_NE(scene().FindObjectOfType<NotificationBanner>(), nullptr);
    RunFor(1.0f);
    EXPECT_EQ(scene().FindObjectOfType<NotificationBanner>(), nullptr);
}

TEST_F(DesktopNotificationsTest, TheScheduleSurvivesARestart) {
    DesktopNotifications& first = Start();
    first.RegisterChannel({"default_channel", "Default Channel", "For Generic notifications", 3});
    first.RegisterChannel({"default_channel", "Default Channel", "Renamed", 4});  // same id: replaced
    // Text beyond ASCII, a line break and quotes all have to be encoded in the file and come back
    // unchanged.
    const int scheduled = first.Schedule({"远方 ✓", "Body\n\"quoted\"", "s", "l", now + 1h}, "default_channel");
    const int shown = first.Schedule(At(now), "default_channel");
    // The highest id given out is then cancelled, so no entry in the file holds it. Only a saved
    // counter can keep the second run from using it again.
    const int gone = first.Schedule(At(now + 1h), "default_channel");
    first.Cancel(gone);

    DesktopNotifications& second = Start();
    // Registering the same channel twice left one entry, holding the later description and
    // importance.
    ASSERT_EQ(second.channels().size(), 1u);
    EXPECT_EQ(second.channels()[0].description, "Renamed");
    EXPECT_EQ(second.channels()[0].importance, 4);
    EXPECT_EQ(second.Status(scheduled), NotificationStatus::Scheduled);
    EXPECT_EQ(second.Status(shown), NotificationStatus::Delivered);
    EXPECT_EQ(second.Status(gone), NotificationStatus::Unknown);
    auto n = second.Find(scheduled);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->content.title, "远方 ✓");
    EXPECT_EQ(n->content.text, "Body\n\"quoted\"");
    EXPECT_EQ(n->content.smallIcon, "s");
    EXPECT_EQ(n->content.largeIcon, "l");
    // The time is a whole number of seconds, so there is no fraction to lose on the way through
    // the file.
    EXPECT_EQ(n->content.fireTime, now + 1h);
    EXPECT_EQ(n->channelId, "default_channel");
    // Ids go on from where the last run stopped, so an old reminder keeps its own.
    EXPECT_GT(second.Schedule(At(now + 1h), "default_channel"), gone);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(DesktopNotificationsTest, WhatFellDueWhileClosedIsMarkedDeliveredWithoutAnEvent) {
    DesktopNotifications& first = Start();
    const int due = first.Schedule(At(now + 1h), "default_channel");
    const int later = first.Schedule(At(now + 3h), "default_channel");
    // Moves past the first time (1h) but not the second (3h) while no service is started in
    // between.
    now += 2h;
    DesktopNotifications& second = Start();
    // Already settled before a frame has run: the start itself marks what was missed.
    EXPECT_EQ(second.Status(due), NotificationStatus::Delivered);
    EXPECT_EQ(second.Status(later), NotificationStatus::Scheduled);
    Frames(1);
    // A reminder missed while the game was closed must not pop up as if it had just come due.
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(scene().FindObjectOfType<NotificationBanner>(), nullptr);
    // The mark is kept: a third start still sees it delivered, not due again.
    DesktopNotifications& third = Start();
    EXPECT_EQ(third.Status(due), NotificationStatus::Delivered);
}

TEST_F(DesktopNotificationsTest, ADamagedFileIsLoggedAndReadAsEmpty) {
    // Lets the expected error lines through; the count inside the loop still holds each file to
    // one.
    testing_support::ExpectErrorLinesStartingWith("The notification schedule ");
    std::string deep = R"({"nextId":1,"channels":[],"notifications":[)" + std::string(100, '[') +
                       std::string(100, ']') + "]}";
    // The cases differ in where reading fails: broken syntax, an array at the top, bytes that are
    // not UTF-8, a counter given as text, channels that are not a list, and arrays nested 100
    // deep.
    for (const std::string& bad : {std::string("{not json"), std::string("[]"), std::string("\xff\xfe"),
                                    std::string(R"({"nextId":"7","channels":[],"notifications":[]})"),
                                    std::string(R"({"nextId":2,"channels":{},"notifications":[]})"), deep}) {
        WriteFile(bad);
        // Cleared for each case, so the count of 1 belongs to this file alone.
        log_.Clear();
        DesktopNotifications& s = Start();
        EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1) << bad.substr(0, 40);
        EXPECT_EQ(s.Status(1), NotificationStatus::Unknown);
        EXPECT_TRUE(s.channels().empty());
        // The next change writes a good file over it.
        const int id = s.Schedule(At(now + 1h), "default_channel");
        log_.Clear();
        // A restart reads the file that Schedule has just written, which shows the damaged one was
        // replaced whole.
        EXPECT_EQ(Start().Status(id), NotificationStatus::Scheduled);
        EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
        Files::Remove(Paths::Join(dataDir(), DesktopNotifications::kFileName));
    }
}

TEST_F(DesktopNotificationsTest, DamagedEntriesAreSkippedAndAStaleCounterCannotReuseAnId) {
    // The counter says 2 although id 5 is in use. The channel "c" lacks its other fields and is
    // dropped, yet entries that name it are kept, so a notification does not need its channel to
    // be registered.
    WriteFile(R"({"nextId": 2, "channels": [{"id": "c"}, {"id": "default_channel", "name": "n",
        "description": "d", "importance": 3}],
      "notifications": [
        {"id": 5, "channel": "c", "title": "t", "text": "x", "smallIcon": "s", "largeIcon": "l",
         "fireTime": 1800000000000, "status": "scheduled"},
        {"id": 5, "channel": "c", "title": "dup", "text": "x", "smallIcon": "s", "largeIcon": "l",
         "fireTime": 1800000000000, "status": "scheduled"},
        {"id": 6, "channel": "c", "title": "t", "text": "x", "smallIcon": "s", "largeIcon": "l",
         "fireTime": 1800000000000, "status": "shown"},
        {"id": -1, "channel": "c", "title": "t", "text": "x", "smallIcon": "s", "largeIcon": "l",
         "fireTime": 1800000000000, "status": "scheduled"},
        {"id": 7, "title": "no channel"},
        "nonsense"]})");
    DesktopNotifications& s = Start();
    // One line per damaged entry, saying which and why.
    const std::string file = "The notification schedule " + s.filePath() + ": ";
    // Positions in the messages count from 1, and an id is named only where one could be read.
    for (const char* line : {"channel 1 is damaged; it is skipped", "notification 2 repeats the id 5; it is skipped",
                             "notification 3 (id 6) has an unknown status; it is skipped",
                             "notification 4 has no usable id; it is skipped", "notification 5 is damaged; it is skipped",
                             "notification 6 is damaged; it is skipped"})
        EXPECT_EQ(log_.Count(LogLevel::Warning, file + line), 1) << line;
    // The six lines above are all there is: the good channel and the good notification cause none.
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 6);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(s.channels().size(), 1u);
    EXPECT_EQ(s.Status(5), NotificationStatus::Scheduled);
    // Of two entries with the same id the first wins, so the title is "t" and not "dup".
    EXPECT_EQ(s.Find(5)->content.title, "t");
    EXPECT_EQ(s.Status(6), NotificationStatus::Unknown);
    // The new id must pass 5, the one in use, whatever the saved counter says. The entry with id 6
    // was skipped and holds nothing.
    EXPECT_GT(s.Schedule(At(now + 1h), "c"), 5);
}

TEST_F(DesktopNotificationsTest, AFailedSaveIsLoggedAndTheScheduleGoesOnInMemory) {
    testing_support::ExpectErrorLine("Could not save the notification schedule: simulated crash before rename");
    DesktopNotifications& s = Start();
    Files::SimulateCrashBeforeRename(true);
    const int id = s.Schedule(At(now + 1h), "default_channel");
    // The switch is global to Files, so it is turned off again before later saves.
    Files::SimulateCrashBeforeRename(false);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    // The failed write does not undo the change: the service answers from what it holds in memory.
    EXPECT_EQ(s.Status(id), NotificationStatus::Scheduled);
}

TEST_F(DesktopNotificationsTest, AHandlerMayUnsubscribeWhileNotificationsAreReported) {
    DesktopNotifications& s = Start();
    int calls = 0;
    int token = 0;
    // The handler takes token by reference because its value is known only after Subscribe
    // returns. That works as nothing is due yet and the handler first runs in the frame below.
    token = s.Subscribe([&](const ReceivedNotification&) {
        ++calls;
        s.Unsubscribe(token);
    });
    s.Schedule(At(now + 1s), "default_channel");
    s.Schedule(At(now + 1s), "default_channel");
    now += 1s;
    Frames(1);
    EXPECT_EQ(calls, 1);
    // The fixture's own subscriber still gets both, so removing one handler in the middle of a
    // report does not cost another its notification.
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(DesktopNotificationsTest, TheNullServiceKnowsNoStatus) {
    NotificationService::SetCurrent(nullptr);
    // With no service set, Current still gives an object to call, so callers need no null check.
    NotificationService& s = NotificationService::Current();
    const int id = s.Schedule(At(now), "default_channel");
    // Unavailable, not Unknown: callers can tell that there is no service from a service that does
    // not know the id.
    EXPECT_EQ(s.Status(id), NotificationStatus::Unavailable);
    EXPECT_FALSE(s.OpenedFrom());
    Frames(1);
    EXPECT_EQ(scene().FindObjectOfType<NotificationBanner>(), nullptr);
}

}  // namespace
