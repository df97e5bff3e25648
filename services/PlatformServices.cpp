/*
 * Install sets up the main thread's queue, then the notifications, then the Java side. Shutdown
 * resets the Java bridge and the notification service and does not touch the queue.
 */
#include "services/PlatformServices.h"

#include <memory>

#include "engine/kits/DesktopNotifications.h"
#include "engine/kits/JavaBridge.h"
#include "engine/kits/MainThread.h"
#include "engine/kits/NotificationService.h"
#include "services/SimulatedPartner.h"

namespace game {

void PlatformServices::Install(engine::Engine& engine, bool simulateAds, engine::DesktopNotifications::Clock clock) {
    engine::MainThread::Install(engine);
    engine::NotificationService::SetCurrent(std::make_unique<engine::DesktopNotifications>(std::move(clock)));
    engine::NotificationService::Install(engine);
    // Without simulation the bridge is reset explicitly, so one set by an earlier Install does not
    // linger.
    if (simulateAds)
        SimulatedPartner::Install(engine);
    else
        engine::JavaBridge::SetCurrent(nullptr);
}

void PlatformServices::Shutdown() {
    engine::JavaBridge::SetCurrent(nullptr);
    engine::NotificationService::SetCurrent(nullptr);
}

}  // namespace game
