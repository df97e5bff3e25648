// WeaponKitLink: fills the weapon kit's four hooks with the hero's health. Direct hits and
// explosions go through HealthManager.Instance, ray shots find the HealthManager by searching the
// scene, and launchers fire only while the health bar is not empty.
#pragma once

namespace game {

class WeaponKitLink {
public:
    // Idempotent; called when the hero's damage receiver is created.
    static void Install();
};

}  // namespace game
