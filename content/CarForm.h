// The hero's car form and the city's traffic cars: a car model (assets/models/cars) on a raycast
// vehicle, its wheels rolling and steering and its steering wheel turning with the driver's
// steering. The hero's car also gets the person's controls, a chase camera and its dashboard.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/BodyModels.h"
#include "engine/kits/Vehicle.h"
#include "engine/render/SkinnedMeshRenderer.h"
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
    // The chassis box over the street when the car stands on its springs: the body's sills to
    // its roof, as the car models have them.
    static constexpr float kChassisBottom = 0.37f;
    static constexpr float kChassisTop = 1.37f;
};

// A car: rigid body, chassis collider, vehicle, the model at `modelPath` painted in `paint`
// (its renderer on the child "Body", returned in `body`, standing on the street when the car
// rests on its springs) and four turning wheels. Not yet driven by anyone.
struct CarParts {
    engine::SceneObject* root = nullptr;
    engine::Vehicle* vehicle = nullptr;
    engine::SkinnedMeshRenderer* body = nullptr;
};
CarParts BuildCar(engine::Scene& scene, const std::string& name, engine::MaterialRef paint,
                  const std::string& modelPath = models::kTrafficCar);

struct HeroCar {
    engine::SceneObject* car = nullptr;     // tagged "Player", layer 10; starts inactive
    engine::SkinnedMeshRenderer* body = nullptr;  // the painted body, skinned by the chosen character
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
