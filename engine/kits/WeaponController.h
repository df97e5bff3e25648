// WeaponController: the weapons an owner carries and the one it uses now. Launching is gated by
// WeaponHooks::protectedAlive: once the protected side is dead, no weapon fires.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/kits/Weapon.h"

namespace engine {

class WeaponController : public Component {
public:
    std::vector<Ref<Weapon>> weapons;
    int currentWeapon = 0;

    // The weapon in use, or null.
    Weapon* Current() const;
    // Fires the current weapon; false when the gate is shut or nothing was fired.
    bool LaunchWeapon();
    // Next weapon in the list, wrapping.
    void SwitchWeapon();
};

}  // namespace engine
