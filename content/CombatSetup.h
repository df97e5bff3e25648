// The hero's fighting in the gameplay scene: the gun rig and its HUD on the robot, the fists'
// damage, the car's gunner ram, the traffic's wrecking and the enemy cars.
#pragma once

#include "content/GunRig.h"
#include "content/TransformationSetup.h"

namespace content {

inline constexpr int kEnemyCarCount = 3;

struct HeroCombat {
    GunRig gun;
    std::vector<engine::SceneObject*> enemyCars;
};

HeroCombat BuildHeroCombat(engine::Scene& scene, const HeroForms& forms);

}  // namespace content
