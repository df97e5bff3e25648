/*
 * Fires the weapon at the current index once the hook gate lets it, and steps that index round the
 * list.
 */
#include "engine/kits/WeaponController.h"

#include "engine/kits/WeaponHooks.h"

namespace engine {

Weapon* WeaponController::Current() const {
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[currentWeapon].Get();
}

bool WeaponController::LaunchWeapon() {
    const WeaponHooks& hooks = WeaponHooks::Get();
    if (hooks.protectedAlive && !hooks.protectedAlive()) return false;
    Weapon* w = Current();
    return w && w->Fire();
}

void WeaponController::SwitchWeapon() {
    if (weapons.empty()) return;
    // With three weapons, index 2 becomes (2 + 1) % 3 = 0; the empty check above keeps the divisor
    // from being zero.
    currentWeapon = (currentWeapon + 1) % static_cast<int>(weapons.size());
}

}  // namespace engine
