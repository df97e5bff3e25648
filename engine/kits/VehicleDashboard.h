// VehicleDashboard: the speedometer on a vehicle's HUD canvas: the speed as text ("72 km/h") and
// a dial image filled in proportion to the speed.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/kits/Vehicle.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"

namespace engine {

class VehicleDashboard : public Component {
public:
    Ref<Vehicle> vehicle;
    Ref<Text> speedText;
    // Filled from empty at 0 to full at `dialMaxKmh`.
    Ref<Image> needle;
    float dialMaxKmh = 160.0f;

    // The speedometer's text for a speed: whole km/h, rounded.
    static std::string SpeedLabel(float kmh);
    void LateUpdate() override;
};

}  // namespace engine
