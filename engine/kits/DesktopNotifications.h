// Local notifications on a desktop. The schedule is kept in the data folder
// ("notifications.json", written whole); what falls due while the game runs is shown as an
// in-game banner and reported to the received handlers; what fell due while the game was closed
// is marked delivered when the service starts. A damaged file is logged and read as empty; a
// damaged entry is logged and skipped, and a fire time beyond what the clock can hold is logged
// and read as the nearest time it can. A copy of the game that does not own the data folder
// (DataFolderLock) keeps its schedule in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/kits/NotificationService.h"

namespace engine {

class DesktopNotifications final : public NotificationService {
public:
    using Clock = std::function<WallClock::time_point()>;
    static constexpr const char* kFileName = "notifications.json";

    // Reads the schedule from the data folder. `clock` tells the device's time (the system
    // clock when empty; tests pass their own).
    explicit DesktopNotifications(Clock clock = nullptr);

    void RegisterChannel(const NotificationChannel& channel) override;
    int Schedule(const Notification& n, const std::string& channelId) override;
    NotificationStatus Status(int id) const override;
    void Replace(int id, const Notification& n, const std::string& channelId) override;
    void Cancel(int id) override;
    std::optional<ReceivedNotification> OpenedFrom() const override { return openedFrom_; }
    WallClock::time_point Now() const override { return clock_(); }
    void Tick() override;

    // Set by whoever launched the game from a notification.
    void SetOpenedFrom(std::optional<ReceivedNotification> n) { openedFrom_ = std::move(n); }
    // A notification's content and channel, scheduled or shown.
    std::optional<ReceivedNotification> Find(int id) const;
    const std::vector<NotificationChannel>& channels() const { return channels_; }
    const std::string& filePath() const { return path_; }
    // Replaces the schedule with the one in `text` (the file's format) as a start reads it;
    // nothing is written. Takes time linear in the number of entries.
    void LoadFromText(const std::string& text);
    // Damaged entries of one load logged one line each; the rest are counted in one more line.
    static constexpr int kMaxEntryLines = 20;

private:
    struct Entry {
        int id = 0;
        std::string channelId;
        Notification content;
        NotificationStatus status = NotificationStatus::Scheduled;
    };
    Entry* FindEntry(int id);
    const Entry* FindEntry(int id) const;
    int NewId();
    void Load();
    void Save() const;
    // Marks what is due as delivered; when `announce`, shows it and tells the handlers.
    void DeliverDue(bool announce);

    Clock clock_;
    std::string path_;
    std::vector<NotificationChannel> channels_;
    std::vector<Entry> entries_;
    int nextId_ = 1;
    std::optional<ReceivedNotification> openedFrom_;
};

}  // namespace engine
