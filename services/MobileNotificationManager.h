// Keeps one local reminder notification on the device: scheduled a day ahead when the component
// starts, then, at each pause or resume of the application, fired at once if still scheduled,
// removed from the tray if delivered, or scheduled afresh if gone.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/kits/NotificationService.h"

namespace game {

class MobileNotificationManager : public engine::Component {
public:
    static constexpr const char* kChannelId = "default_channel";

    engine::NotificationChannel defaultNotificationChannel;
    std::string Title = "Test Notification";
    std::string Text = "This is a test notification!";
    std::string SmallIconIdentifier = "app_icon_small";
    std::string LargeIconIdentifier = "app_icon_large";
    int32_t TimerInSec = 86400;
    std::string TitlePaused = "Test Notification";
    std::string TextPaused = "This is a test notification!";
    std::string SmallIconIdentifierPaused = "app_icon_small";
    std::string LargeIconIdentifierPaused = "app_icon_large";
    int32_t identifier = 0;

    void Start() override;
    // The same steps for a pause and a resume.
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void ScheduleReminder();
    void OnNotificationReceived(const engine::ReceivedNotification& n);
    int subscription_ = 0;
    const engine::NotificationService* subscribedTo_ = nullptr;  // compared only, never used
};

}  // namespace game
