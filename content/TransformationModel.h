// The transformation model: the chosen robot and the hero's car in pieces, one glTF model whose
// clips fold one into the other, played by its animator's "Transform" (robot to car) and "Robot"
// (car to robot) pulses. Also holds the two camera poses of the cinematic, which travel with it.
#pragma once

#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/ModelAsset.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"

namespace content {

struct TransformationTiming {
    // Manager's BoolFalseWait and waitTimeForCar; the car-to-robot wait of 1.8 s is fixed.
    static constexpr float kBoolFalseWait = 0.5f;
    static constexpr float kWaitTimeForCar = 2.0f;
    static constexpr float kRobotWait = 1.8f;
    // The animator runs at 0.7 during either cinematic; each clip spans its whole cinematic.
    static constexpr float kAnimatorSpeed = 0.7f;
    static constexpr float kToCarClip = (kBoolFalseWait + kWaitTimeForCar) * kAnimatorSpeed;
    static constexpr float kToRobotClip = (kBoolFalseWait + kRobotWait) * kAnimatorSpeed;
};

struct TransformationModel {
    engine::SceneObject* root = nullptr;  // starts inactive
    engine::Animator* animator = nullptr;
    engine::SkinnedMeshRenderer* robotBody = nullptr;      // the robot's meshes, painted as the robot
    std::vector<engine::SkinnedMeshRenderer*> carPanels;  // the car's, painted as the car
    engine::SceneObject* thirdPersonCameraPosition = nullptr;
    engine::SceneObject* carCameraPosition = nullptr;
};

// "Idle" (the robot standing), then "RobotToCar" and "CarToRobot", entered at once from any
// state while their bool is set and held at their last frame; with the model's clips of those
// names on them (none on a stand-in).
std::shared_ptr<const engine::AnimatorController> TransformationController(const engine::ModelAssetRef& model);

// The model of roster entry `character`'s robot.
TransformationModel BuildTransformationModel(engine::Scene& scene, int character);

}  // namespace content
