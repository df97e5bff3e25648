// The reminder notification: scheduled a day ahead at start, then turned by each pause or resume
// into an immediate notification, removed, or scheduled afresh, on the desktop service.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/kits/DesktopNotifications.h"
#include "engine/kits/NotificationBanner.h"
#include "engine/kits/NotificationService.h"
#include "engine/ui/Text.h"
#include "services/MobileNotificationManager.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using namespace std::chrono_literals;
using game::MobileNotificationManager;
using testing_support::EngineTest;

namespace {

// Runs the manager against the desktop service with a clock that the tests move by hand. A day
// passes by adding to now, and the next frame, pause or restart acts on it.
class MobileNotificationManagerTest : public EngineTest {
protected:
    MobileNotificationManagerTest() {
        NotificationService::Install(*engine_);
        StartService();
    }
    // The service reads its clock through a lambda that points to this fixture, so it is removed
    // here, before the members go.
    ~MobileNotificationManagerTest() override { NotificationService::SetCurrent(nullptr); }

    // A service reading the schedule from the data folder, as at a start of the game.
    void StartService() {
        auto s = std::make_unique<DesktopNotifications>([this] { return now; });
        // The raw pointer is taken before ownership moves to NotificationService. It is valid
        // until the current service is replaced, which is why each StartService call sets it
        // again.
        service = s.get();
        NotificationService::SetCurrent(std::move(s));
    }
    // Builds a scene with one manager and runs a frame, in which the component starts and
    // schedules its reminder. On return identifier is therefore already set, except where no real
    // service is installed.
    MobileNotificationManager& StartManager() {
        MobileNotificationManager* m = nullptr;
        MakeScene([&](Scene& s) { m = &s.CreateObject("Notifications")->AddComponent<MobileNotificationManager>(); });
        Frames(1);
        return *m;
    }
    // Spells out the whole log text, line breaks and spaces included, since the tests count exact
    // matches. The channel is fixed because the manager uses just the default one.
    static std::string ReceivedLine(int id, const std::string& title, const std::string& body) {
        return "Notification received : " + std::to_string(id) + "\n\n Notification received: \n .Title: " + title +
               "\n .Body: " + body + "\n .Channel: default_channel";
    }

    // A fixed time makes fire times comparable exactly. It is initialised before the constructor
    // body creates the service whose clock reads it.
    WallClock::time_point now = WallClock::time_point(std::chrono::seconds(1'700'000'000));
    DesktopNotifications* service = nullptr;
};

TEST_F(MobileNotificationManagerTest, FreshStartSchedulesOneReminderADayAheadOnTheDefaultChannel) {
    MobileNotificationManager& m = StartManager();
    EXPECT_EQ(m.defaultNotificationChannel.id, "default_channel");
    EXPECT_EQ(m.defaultNotificationChannel.name, "Default Channel");
    EXPECT_EQ(m.defaultNotificationChannel.description, "For Generic notifications");
    EXPECT_EQ(m.defaultNotificationChannel.importance, 3);
    ASSERT_EQ(service->channels().size(), 1u);
    EXPECT_EQ(service->channels()[0].id, "default_channel");

    // Zero stands for no notification, so the checks below would mean nothing without this one.
    ASSERT_NE(m.identifier, 0);
    EXPECT_EQ(service->Status(m.identifier), NotificationStatus::Scheduled);
    auto n = service->Find(m.identifier);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->channelId, "default_channel");
    EXPECT_EQ(n->content.title, "Test Notification");
    EXPECT_EQ(n->content.text, "This is a test notification!");
    EXPECT_EQ(n->content.smallIcon, "app_icon_small");
    EXPECT_EQ(n->content.largeIcon, "app_icon_large");
    // 86400 seconds are 24 hours, counted from the test clock, which has not moved since the
    // start.
    EXPECT_EQ(n->content.fireTime, now + 86400s);
    EXPECT_FALSE(log_.Contains(LogLevel::Info, "App was opened with notification!"));
}

TEST_F(MobileNotificationManagerTest, PausesAndResumesFireRemoveAndRescheduleInTurn) {
    MobileNotificationManager& m = StartManager();
    // Set after the start, so the reminder already scheduled still carries the default title. The
    // new texts can only appear once a pause replaces its content.
    m.TitlePaused = "Come back";
    m.TextPaused = "The city needs you";
    const int first = m.identifier;

    // Pause: the scheduled reminder becomes the paused notification, shown at once, same id.
    engine_->SetApplicationPaused(true);
    // The notification is updated in place. A new id would leave the old reminder scheduled and
    // show the player two.
    EXPECT_EQ(m.identifier, first);
    EXPECT_EQ(service->Status(first), NotificationStatus::Delivered);
    EXPECT_EQ(service->Find(first)->content.title, "Come back");
    EXPECT_EQ(service->Find(first)->content.fireTime, now);
    EXPECT_EQ(log_.Count(LogLevel::Info, ReceivedLine(first, "Come back", "The city needs you")), 1);

    // Resume: delivered, so it is removed from the tray.
    engine_->SetApplicationPaused(false);
    // Unknown is also what the service answers for an id it no longer holds, and it is the state
    // that makes the next event schedule a new reminder.
    EXPECT_EQ(service->Status(first), NotificationStatus::Unknown);

    // Pause: nothing left, so a fresh reminder a day ahead under a new id.
    now += 30s;
    engine_->SetApplicationPaused(true);
    const int second = m.identifier;
    // The removed id is not used again, so the status of the first and second notification cannot
    // be confused.
    EXPECT_NE(second, first);
    EXPECT_EQ(service->Status(second), NotificationStatus::Scheduled);
    // A fresh reminder takes Title and Text again, not the paused texts set above.
    EXPECT_EQ(service->Find(second)->content.title, "Test Notification");
    EXPECT_EQ(service->Find(second)->content.fireTime, now + 86400s);

    // Resume while it is still scheduled: fired at once too (pause and resume are not told apart).
    engine_->SetApplicationPaused(false);
    EXPECT_EQ(m.identifier, second);
    EXPECT_EQ(service->Status(second), NotificationStatus::Delivered);
    // The paused texts are sent although this event is a resume: the manager goes by the
    // notification's status alone.
    EXPECT_EQ(log_.Count(LogLevel::Info, ReceivedLine(second, "Come back", "The city needs you")), 1);
}

TEST_F(MobileNotificationManagerTest, AReminderFallingDueWhileTheGameRunsIsLoggedAndShown) {
    MobileNotificationManager& m = StartManager();
    // One second short of the 86400 the reminder waits, so it must still be scheduled. The next
    // second lands exactly on the fire time, which already counts as due.
    now += 86399s;
    Frames(1);
    EXPECT_EQ(service->Status(m.identifier), NotificationStatus::Scheduled);
    now += 1s;
    Frames(1);
    EXPECT_EQ(service->Status(m.identifier), NotificationStatus::Delivered);
    EXPECT_EQ(log_.Count(LogLevel::Info, ReceivedLine(m.identifier, "Test Notification", "This is a test notification!")),
              1);
    // The banner is created by the service in the running scene when the reminder is delivered;
    // the test does not place one itself.
    auto* banner = scene().FindObjectOfType<NotificationBanner>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->label->text, "Test Notification\nThis is a test notification!");
}

TEST_F(MobileNotificationManagerTest, SceneTextsAndDelayAreUsed) {
    MobileNotificationManager* m = nullptr;
    // The fields are set while the scene is being built, before the frame in which the component
    // starts. Set later, they would miss the reminder scheduled at the start.
    MakeScene([&](Scene& s) {
        m = &s.CreateObject("Notifications")->AddComponent<MobileNotificationManager>();
        m->Title = "Daily reward";
        m->Text = "Your coins are waiting";
        m->TimerInSec = 3600;
    });
    Frames(1);
    auto n = service->Find(m->identifier);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->content.title, "Daily reward");
    EXPECT_EQ(n->content.text, "Your coins are waiting");
    EXPECT_EQ(n->content.fireTime, now + 3600s);
}

TEST_F(MobileNotificationManagerTest, OpeningFromANotificationIsLoggedOnceAtStart) {
    // This has to come before StartManager, because the manager looks at it once, when it starts.
    service->SetOpenedFrom(ReceivedNotification{5, {"Test Notification", "", "", "", now}, "default_channel"});
    MobileNotificationManager& m = StartManager();
    engine_->SetApplicationPaused(true);
    engine_->SetApplicationPaused(false);
    // Still one line after a pause and a resume, so those events do not repeat the check. Opening
    // from a notification does not stop the usual reminder from being scheduled either, as the id
    // below shows.
    EXPECT_EQ(log_.Count(LogLevel::Info, "App was opened with notification!"), 1);
    EXPECT_NE(m.identifier, 0);
}

TEST_F(MobileNotificationManagerTest, WithoutStatusesPauseAndResumeDoNothing) {
    // This also destroys the desktop service, so the service pointer must not be used in the rest
    // of this test.
    NotificationService::SetCurrent(nullptr);  // the null service: no status is known
    MobileNotificationManager& m = StartManager();
    const int id = m.identifier;
    engine_->SetApplicationPaused(true);
    engine_->SetApplicationPaused(false);
    // None of the manager's branches matches without a status, so the id keeps whatever value the
    // start gave it and no error is logged.
    EXPECT_EQ(m.identifier, id);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(MobileNotificationManagerTest, TheReceivedHandlerGoesWithTheComponent) {
    MobileNotificationManager& m = StartManager();
    EXPECT_EQ(service->SubscriberCount(), 1u);
    // Destroying the object must also end the subscription. A handler left behind would be called
    // on a dead component when the reminder falls due below.
    SceneObject::Destroy(&m.gameObject());
    Frames(1);
    EXPECT_EQ(service->SubscriberCount(), 0u);
    now += 86400s;
    Frames(1);  // the reminder is delivered with nobody listening
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
    // Searching backwards from position 0 can match only at the very beginning, so npos means that
    // the line does not start with this text.
    for (const auto& l : log_.Lines()) EXPECT_EQ(l.text.rfind("Notification received", 0), std::string::npos);
}

TEST_F(MobileNotificationManagerTest, ARestartSchedulesANewReminderAndKeepsTheOldOne) {
    // The id is copied out at once, as it has to outlast this manager and the service replaced on
    // the next line.
    const int first = StartManager().identifier;
    StartService();  // the game is closed and started again a minute later
    now += 60s;
    MobileNotificationManager& m = StartManager();
    EXPECT_NE(m.identifier, first);
    // The new service finds the first reminder in the stored schedule and keeps it, so two are now
    // waiting under different ids.
    EXPECT_EQ(service->Status(first), NotificationStatus::Scheduled);
    EXPECT_EQ(service->Status(m.identifier), NotificationStatus::Scheduled);
}

TEST_F(MobileNotificationManagerTest, AReminderDueWhileTheGameWasClosedIsDeliveredWithoutAnEvent) {
    const int first = StartManager().identifier;
    // 48 hours is well past the 24 the reminder waits, and no frame runs in between, so the old
    // service has no chance to deliver it.
    now += 48h;
    StartService();
    // The status is already settled when the service loads the schedule, before a manager exists
    // that could hear of it.
    EXPECT_EQ(service->Status(first), NotificationStatus::Delivered);
    MobileNotificationManager& m = StartManager();
    for (const auto& l : log_.Lines()) EXPECT_EQ(l.text.rfind("Notification received", 0), std::string::npos);
    // The first pause finds the new reminder scheduled; the old one stays in the tray.
    engine_->SetApplicationPaused(true);
    EXPECT_EQ(service->Status(m.identifier), NotificationStatus::Delivered);
    EXPECT_EQ(service->Status(first), NotificationStatus::Delivered);
}

}  // namespace
