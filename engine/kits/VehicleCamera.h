// VehicleCamera: the chase camera of a Vehicle. Keeps behind and above the car along its heading,
// eases toward that spot, and widens its view with speed.
#pragma once

#include "engine/core/Component.h"
#include "engine/kits/Vehicle.h"

namespace engine {

class VehicleCamera : public Component {
public:
    Ref<Vehicle> vehicle;
    float distance = 6.5f;
    float height = 2.4f;
    // Point above the car's origin the camera looks at.
    float lookHeight = 1.0f;
    // Catch-up rates per second for position and rotation (higher is stiffer).
    float followRate = 5.0f;
    float turnRate = 8.0f;
    // Field of view at rest and the extra degrees at the car's top speed.
    float baseFieldOfView = 60.0f;
    float speedFieldOfView = 12.0f;

    // Puts the camera at its chase spot at once.
    void Snap();
    void LateUpdate() override;

private:
    bool DesiredPose(Vec3& position, Quat& rotation) const;
};

}  // namespace engine
