// Wrecking in the gameplay scene: traffic cars that the hero's car wrecks at speed, enemy cars with
// their own health, the burnt wrecks they leave (with a piece of debris that falls and blasts when
// it lands) and the explosions. Also the hero's melee volumes and the car's gunner ram.
#pragma once

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace content {

// Seconds before the instantiated explosions and wrecks remove themselves.
inline constexpr float kExplosionLifetime = 3.0f;
inline constexpr float kWreckLifetime = 20.0f;

// Explosion effect with its sound, instantiated in place of a wrecked car.
engine::PrefabRef CarExplosion();
// A burnt car body; its hood flies off and, with DeadFallOnGround, blasts where it lands.
engine::PrefabRef CarWreck();
// The blast of a falling wreck, from the pool "Projectiles".
engine::PrefabRef WreckBlast();

// DestroyCars on each traffic car (they carry the vehicle kit's AI driver and a minimap item).
void ArmTrafficForRams(const std::vector<engine::SceneObject*>& traffic);
// `count` enemy cars cruising round city blocks: tagged "Enemy" on the enemy layer, with
// EnemyCarHealth and a red minimap item.
std::vector<engine::SceneObject*> BuildEnemyCars(engine::Scene& scene, int count);
// SendDamage on the robot's fist volumes (children named "RightFist" and "LeftFist").
void ArmHeroFists(engine::Scene& scene, engine::SceneObject& robot);

}  // namespace content
