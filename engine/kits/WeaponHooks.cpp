/*
 * Holds the one hook table in a function-local static, built on first use.
 */
#include "engine/kits/WeaponHooks.h"

namespace engine {

WeaponHooks& WeaponHooks::Get() {
    static WeaponHooks hooks;
    return hooks;
}

void WeaponHooks::Reset() { Get() = WeaponHooks{}; }

}  // namespace engine
