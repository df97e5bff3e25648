// The shipped models of the game's bodies (assets/models, made by tools/assetgen) and the
// helpers that put one on an object: the robots in roster order, the enemies, the cars and the
// transformation.
#pragma once

#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace content {

inline constexpr int kRobotModelCount = 4;
// The playable robot of roster entry `character` (clamped into the roster).
std::string RobotModelPath(int character);
// That robot's transformation into the hero's car.
std::string TransformationModelPath(int character);

namespace models {
inline constexpr const char* kBrawler = "models/enemies/Brawler.gltf";
inline constexpr const char* kBoss = "models/enemies/Boss.gltf";
inline constexpr const char* kGunner = "models/enemies/Gunner.gltf";
inline constexpr const char* kRouteWalker = "models/enemies/RouteWalker.gltf";
inline constexpr const char* kLaserDrone = "models/enemies/LaserDrone.gltf";
inline constexpr const char* kKamikazeDrone = "models/enemies/KamikazeDrone.gltf";
inline constexpr const char* kHeroCar = "models/cars/HeroCar.gltf";
inline constexpr const char* kTrafficCar = "models/cars/TrafficCar.gltf";
inline constexpr const char* kWheel = "models/cars/Wheel.gltf";
// Meshes of a transformation model whose names start so are the car's; the rest are the robot's.
inline constexpr const char* kCarMeshPrefix = "Car.";
}  // namespace models

// A child "Body" of `owner` drawing the model at `path`; the animator on `owner` (if any) gets
// its skeleton.
engine::SkinnedMeshRenderer& AddBody(engine::SceneObject& owner, const std::string& path);

// The clip of that name in the model on `animator`'s body, or null (a stand-in has none).
engine::AnimationClipRef ClipOf(const engine::ModelAsset& model, const char* name);

}  // namespace content
