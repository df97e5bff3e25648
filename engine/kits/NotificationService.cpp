/*
 * Keeps the one service in use and passes received notifications on to its subscribers. The slot
 * starts with a null service and SetCurrent puts one back when given null, so Current has an
 * object to return without a check by the caller.
 */
#include "engine/kits/NotificationService.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {
// The service of a platform without notifications: nothing is shown and no status is known.
class NullNotificationService final : public NotificationService {
public:
    void RegisterChannel(const NotificationChannel&) override {}
    int Schedule(const Notification&, const std::string&) override { return 0; }
    NotificationStatus Status(int) const override { return NotificationStatus::Unavailable; }
    void Replace(int, const Notification&, const std::string&) override {}
    void Cancel(int) override {}
    std::optional<ReceivedNotification> OpenedFrom() const override { return std::nullopt; }
    WallClock::time_point Now() const override { return WallClock::now(); }
};

std::unique_ptr<NotificationService>& Slot() {
    static std::unique_ptr<NotificationService> s = std::make_unique<NullNotificationService>();
    return s;
}
}  // namespace

int NotificationService::Subscribe(ReceivedHandler handler) {
    // Tokens count up and are not handed out again, so an old token cannot remove a newer handler.
    int token = nextToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void NotificationService::Unsubscribe(int token) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](const auto& h) { return h.first == token; }),
                    handlers_.end());
}

void NotificationService::RaiseReceived(const ReceivedNotification& n) {
    // Copied: a handler may subscribe or unsubscribe while the list is walked.
    auto handlers = handlers_;
    for (const auto& entry : handlers) {
        const int token = entry.first;
        const auto& handler = entry.second;
        // Looks in the live list: a handler removed by an earlier one in this round is skipped,
        // while one added during the round is not in the copy and waits for the next notification.
        bool still = std::any_of(handlers_.begin(), handlers_.end(), [&](const auto& h) { return h.first == token; });
        if (!still || !handler) continue;
        try {
            handler(n);
        } catch (const std::exception& e) {
            Log::Error(std::string("A received-notification handler failed: ") + e.what());
        }
    }
}

NotificationService& NotificationService::Current() { return *Slot(); }

// Handlers belong to the service object, so those of the old service go with it and must subscribe
// again to the new one.
void NotificationService::SetCurrent(std::unique_ptr<NotificationService> service) {
    Slot() = service ? std::move(service) : std::make_unique<NullNotificationService>();
}

void NotificationService::Install(Engine& engine) {
    // Current() is looked up on each run of the hook, so a service set later is ticked without
    // installing again.
    engine.AddHook(Engine::HookPoint::SampleInput, [] { Current().Tick(); });
}

}  // namespace engine
