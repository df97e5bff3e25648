/*
 * One reminder is followed through `identifier`, which ScheduleReminder stores and
 * OnApplicationPause uses to ask the service for its status. Start registers the channel,
 * schedules the reminder and subscribes a handler that logs what arrives. OnDestroy takes the
 * handler back, but only from the service that received it.
 */
#include "services/MobileNotificationManager.h"

#include <chrono>

#include "engine/core/Log.h"

namespace game {

namespace {
// Fetched anew at each use, because the current service can be replaced while the component lives.
engine::NotificationService& Service() { return engine::NotificationService::Current(); }
}  // namespace

void MobileNotificationManager::Start() {
    defaultNotificationChannel = {kChannelId, "Default Channel", "For Generic notifications",
                                  engine::NotificationChannel::kDefaultImportance};
    // Comes before ScheduleReminder, which posts to this channel by its id.
    Service().RegisterChannel(defaultNotificationChannel);
    ScheduleReminder();
    // The handler goes with the component (OnDestroy), so it never outlives its object.
    subscription_ = Service().Subscribe([this](const engine::ReceivedNotification& n) { OnNotificationReceived(n); });
    subscribedTo_ = &Service();
    if (Service().OpenedFrom()) engine::Log::Info("App was opened with notification!");
}

void MobileNotificationManager::OnApplicationPause(bool /*paused*/) {
    engine::NotificationService& service = Service();
    // Each branch ends the call, so one pause or resume takes a single step: a reminder replaced
    // here is not also cancelled below. A status other than these three changes nothing.
    if (service.Status(identifier) == engine::NotificationStatus::Scheduled) {
        engine::Notification n{TitlePaused, TextPaused, SmallIconIdentifierPaused, LargeIconIdentifierPaused,
                               service.Now()};
        service.Replace(identifier, n, kChannelId);
        return;
    }
    if (service.Status(identifier) == engine::NotificationStatus::Delivered) {
        service.Cancel(identifier);
        return;
    }
    if (service.Status(identifier) == engine::NotificationStatus::Unknown) ScheduleReminder();
}

void MobileNotificationManager::OnDestroy() {
    // A service set up since then never saw this handler.
    if (subscription_ && subscribedTo_ == &Service()) Service().Unsubscribe(subscription_);
    // Zero means not subscribed, so a second call would skip Unsubscribe.
    subscription_ = 0;
    subscribedTo_ = nullptr;
}

void MobileNotificationManager::ScheduleReminder() {
    engine::NotificationService& service = Service();
    // The default TimerInSec of 86400 is 24 * 60 * 60, one day from the service's own clock.
    engine::Notification n{Title, Text, SmallIconIdentifier, LargeIconIdentifier,
                           service.Now() + std::chrono::seconds(TimerInSec)};
    identifier = service.Schedule(n, kChannelId);
}

void MobileNotificationManager::OnNotificationReceived(const engine::ReceivedNotification& n) {
    engine::Log::Info("Notification received : " + std::to_string(n.id) + "\n" + "\n Notification received: " +
                      "\n .Title: " + n.content.title + "\n .Body: " + n.content.text + "\n .Channel: " + n.channelId);
}

}  // namespace game
