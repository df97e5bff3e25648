// The hero's car form and the city's traffic cars: a primitive body on a raycast vehicle. The
// hero's car also gets the person's controls, a chase camera and its dashboard canvas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/kits/Vehicle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

namespace content {

// Measures shared by the drivable car and the car inside the transformation model.
struct CarShape {
    static constexpr float kLength = 4.2f;
    static constexpr float kWidth = 1.8f;
    static constexpr float kHalfTrack = 0.8f;
    static constexpr float kAxleZ = 1.35f;
    static constexpr float kWheelRadius = 0.35f;
    static constexpr float kMountY = 0.1f;
    static constexpr float kMass = 1200.0f;
};

// A car: rigid body, chassis collider, vehicle, painted body (returned in `body`), cabin and
// four turning wheels. Not yet driven by anyone.
struct CarParts {
    engine::SceneObject* root = nullptr;
    engine::Vehicle* vehicle = nullptr;
    engine::MeshRenderer* body = nullptr;
};
CarParts BuildCar(engine::Scene& scene, const std::string& name, engine::MaterialRef paint);

struct HeroCar {
    engine::SceneObject* car = nullptr;     // tagged "Player", layer 10; starts inactive
    engine::MeshRenderer* body = nullptr;   // the painted body, skinned by the chosen character
    engine::Vehicle* vehicle = nullptr;
    engine::SceneObject* camera = nullptr;  // chase camera; starts inactive
    engine::SceneObject* canvas = nullptr;  // dashboard HUD; starts inactive
    engine::Button* transformButton = nullptr;
};
// `onTransform` is the dashboard's transform control (back to the robot).
HeroCar BuildHeroCar(engine::Scene& scene, std::function<void()> onTransform);

// Traffic: `count` computer-driven cars, each on its own clockwise loop round a city block.
std::vector<engine::SceneObject*> BuildTraffic(engine::Scene& scene, int count);

}  // namespace content
