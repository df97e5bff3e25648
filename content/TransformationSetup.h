// The hero's two forms in the gameplay scene: the Manager object (which the enemy spawner joins),
// the car form beside the robot, the transformation model and its camera, both HUD canvases with
// their transform controls, the objectives HUD (kill counter, wave panel, car hint, minimap), the
// per-character materials and the city's traffic.
#pragma once

#include <string>
#include <vector>

#include "content/CarForm.h"
#include "content/TransformationModel.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "hero/Manager.h"

namespace content {

// One playable character's paint for both forms, in roster order.
struct CharacterPaint {
    const char* name;
    engine::Color robot;
    engine::Color car;
};
const std::vector<CharacterPaint>& CharacterPaints();

struct HeroForms {
    game::Manager* manager = nullptr;
    engine::SceneObject* managerObject = nullptr;  // named "Manager"; SpwanerAi goes here
    engine::SceneObject* robot = nullptr;
    HeroCar car;
    TransformationModel model;
    engine::SceneObject* thirdPersonCamera = nullptr;
    engine::SceneObject* thirdPersonCanvas = nullptr;
    engine::SceneObject* objectivesCanvas = nullptr;
    std::vector<engine::SceneObject*> traffic;
};

// Default story kill targets, level 1 first (the scene may replace Manager.LevelKillsCount).
std::vector<int32_t> DefaultLevelKills();

// `robot` is the robot form (a body is added when it has no SkinnedMeshRenderer). `robotHud`
// and `robotCamera` are its HUD canvas and follow camera; when not given, the scene's objects
// named "ThirdPersonCanvas" and "ThirdPersonCamera" are used, or made here. `trafficCars` AI cars
// drive the city's streets.
HeroForms BuildHeroForms(engine::Scene& scene, engine::SceneObject& robot, engine::SceneObject* robotHud = nullptr,
                         engine::SceneObject* robotCamera = nullptr, int trafficCars = 6);

}  // namespace content
