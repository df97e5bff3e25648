// VehicleInput: lets a person drive the Vehicle on its object through the named inputs.
//
// The movement stick steers and drives by default ("Joystick Move X" steers, "Joystick Move Y"
// is throttle forward and brake / reverse backward); a held handbrake button locks the wheels.
// Read each frame; the vehicle applies it in the physics step.
#pragma once

#include "engine/core/Component.h"
#include "engine/kits/Vehicle.h"

namespace engine {

class VehicleInput : public Component {
public:
    Name steerAxis = "Joystick Move X";
    Name throttleAxis = "Joystick Move Y";
    Name handbrakeButton = "Jump";

    void Update() override;
    void OnDisable() override;

private:
    Ref<Vehicle> vehicle_;
};

}  // namespace engine
