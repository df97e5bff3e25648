// WeaponHooks: the weapon kit's four hooks into the protected side's health.
//
// The kit never knows who it hurts; the game fills this table once (its hero-health link) and
// the kit calls through it. Unset entries are skipped: a scene without the game's health link
// still fires and still sends its own "ApplyDamage" messages.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Scene;

struct WeaponHooks {
    // The layer and tag that the hooks test (the game's hero carries both).
    int protectedLayer = 10;
    std::string protectedTag = "Player";
    // Direct hit and explosion on an object of `protectedLayer`: damage through the health
    // singleton.
    std::function<void(float amount)> damageProtected;
    // Ray shot at an object tagged `protectedTag`: damage through a search of the scene for the
    // health component.
    std::function<void(Scene& scene, float amount)> damageProtectedBySearch;
    // Gate of WeaponController::LaunchWeapon: weapons launch only while this is true.
    std::function<bool()> protectedAlive;

    // The process-wide table.
    static WeaponHooks& Get();
    // Clears every entry (tests, scene teardown).
    static void Reset();
};

}  // namespace engine
