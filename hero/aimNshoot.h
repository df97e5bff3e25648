// Placeholder for the hero's aiming component: only the process-wide Aiming query, which answers
// false while no aiming component exists. The full component replaces this header.
#pragma once

#include "engine/core/Component.h"

namespace game {

class aimNshoot : public engine::Component {
public:
    bool isAiming = false;  // aiming toggle

    // The live aiming component, if the scene has one.
    static inline engine::Ref<aimNshoot> Instance;

    // True while the hero aims; false without an aiming component.
    static bool Aiming() {
        aimNshoot* a = Instance.Get();
        return a && a->isAiming;
    }
    static void SetAiming(bool on) {
        if (aimNshoot* a = Instance.Get()) a->isAiming = on;
    }
};

}  // namespace game
