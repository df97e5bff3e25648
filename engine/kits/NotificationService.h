// Local notifications: channels, notifications scheduled for a time of the device's clock, their
// status by id, replacing and cancelling by id, notifications received while the game runs, and
// the notification the game was opened from.
//
// The service in use is reached through Current(): a null service (statuses unavailable, nothing
// shown) unless one was set, such as DesktopNotifications. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct NotificationChannel {
    static constexpr int kDefaultImportance = 3;  // the platform's default level
    std::string id;
    std::string name;
    std::string description;
    int importance = kDefaultImportance;
};

using WallClock = std::chrono::system_clock;

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;  // icon resources, by name
    std::string largeIcon;
    WallClock::time_point fireTime{};
};

struct ReceivedNotification {
    int id = 0;
    Notification content;
    std::string channelId;
};

enum class NotificationStatus : int32_t {
    Unavailable = -1,  // the service cannot tell
    Unknown = 0,       // no such notification
    Scheduled = 1,     // not yet shown
    Delivered = 2,     // shown, until cancelled
};

class NotificationService {
public:
    using ReceivedHandler = std::function<void(const ReceivedNotification&)>;

    virtual ~NotificationService() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules `n` on the channel `channelId`; answers the new notification's id.
    virtual int Schedule(const Notification& n, const std::string& channelId) = 0;
    virtual NotificationStatus Status(int id) const = 0;
    // Puts `n` under `id` in place of what was there (scheduled, shown or nothing).
    virtual void Replace(int id, const Notification& n, const std::string& channelId) = 0;
    // Removes the notification, scheduled or shown.
    virtual void Cancel(int id) = 0;
    // The notification whose tap opened the game, if it was opened that way.
    virtual std::optional<ReceivedNotification> OpenedFrom() const = 0;
    // The device's current time, as the service tells it.
    virtual WallClock::time_point Now() const = 0;
    // Called once a frame: delivers what fell due.
    virtual void Tick() {}

    // Handlers of notifications received while the game runs; the answer is the token for
    // Unsubscribe. A handler may unsubscribe while it runs.
    int Subscribe(ReceivedHandler handler);
    void Unsubscribe(int token);
    size_t SubscriberCount() const { return handlers_.size(); }

    static NotificationService& Current();
    // Replaces the service; null restores the null service.
    static void SetCurrent(std::unique_ptr<NotificationService> service);
    // Ticks the current service once per frame of `engine`.
    static void Install(Engine& engine);

protected:
    void RaiseReceived(const ReceivedNotification& n);

private:
    std::vector<std::pair<int, ReceivedHandler>> handlers_;
    int nextToken_ = 1;
};

}  // namespace engine
