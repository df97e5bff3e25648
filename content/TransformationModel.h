// The transformation model: a robot body and the car's panels and wheels that fold between the
// robot's shape and the car's, played by its animator's "Transform" (robot to car) and "Robot"
// (car to robot) pulses. Also holds the two camera poses of the cinematic, which travel with it.
#pragma once

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/render/MeshRenderer.h"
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
    engine::SkinnedMeshRenderer* robotBody = nullptr;
    std::vector<engine::MeshRenderer*> carPanels;  // painted in the car's material
    engine::SceneObject* thirdPersonCameraPosition = nullptr;
    engine::SceneObject* carCameraPosition = nullptr;
};

TransformationModel BuildTransformationModel(engine::Scene& scene);

}  // namespace content
