#include "engine/kits/VehicleInput.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/kits/Vehicle.h"

namespace engine {

void VehicleInput::Update() {
    if (!vehicle_) vehicle_ = GetComponent<Vehicle>();
    Vehicle* v = vehicle_.Get();
    if (!v) return;
    v->SetInput(Input::GetAxis(throttleAxis), Input::GetAxis(steerAxis),
                !handbrakeButton.Empty() && Input::GetButton(handbrakeButton) ? 1.0f : 0.0f);
}

void VehicleInput::OnDisable() {
    // Letting go of the car: it must not keep the last throttle.
    if (Vehicle* v = vehicle_.Get()) v->SetInput(0.0f, 0.0f, 0.0f);
}

}  // namespace engine
