// Placeholder of the reminder notification for another mobile platform: fields only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace game {

class MobileNotificationManageriOS : public engine::Component {
public:
    std::string notificationId = "test_notification";
    int32_t identifier = 0;
};

}  // namespace game
