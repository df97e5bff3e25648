// The platform services of a desktop run: the main thread's queue for reports from other
// threads, the desktop notification service, and, when asked, the simulated partner SDK
// (otherwise the java interop's desktop stand-in, so the partner facade takes its fallbacks).
#pragma once

#include "engine/kits/DesktopNotifications.h"

namespace engine {
class Engine;
}

namespace game {

class PlatformServices {
public:
    // `clock` tells the notifications the time (the system clock when empty; a recorded run
    // passes one that its replay can repeat).
    static void Install(engine::Engine& engine, bool simulateAds, engine::DesktopNotifications::Clock clock = nullptr);
    // Puts back the stand-ins that need no engine: no Java, no notifications.
    static void Shutdown();
};

}  // namespace game
