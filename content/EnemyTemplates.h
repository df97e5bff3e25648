// The enemy templates: melee brawler, boss brawler (flame special), gunner (physical bullets),
// static laser turret, route-following ground walker (kit bullets), flying laser drone, kamikaze
// drone. Bodies are the models of assets/models (the turret's are primitives); every template has
// its animator, a world-space health bar, a minimap item and a death effect. The enemy roster
// (EnemyRoster.h) names the kinds and holds what else makes each what it is.
#pragma once

#include <memory>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/ModelAsset.h"
#include "engine/scene/Scene.h"

namespace content {

// Seconds a brawler's fist draws back before the strike (the tell a player reads).
inline constexpr float kMeleeWindUp = 0.55f;

// States "Idle", "Walk", "Dead", "Special", "Hit", "Attack1".."Attack3"; parameters
// "AttackNumber", "AttackEnter", "AttackExit"; AIAttackBehaviour on the attack states. A melee
// controller enters each attack through its wind-up ("Windup1".."Windup3", kMeleeWindUp long);
// with `gunner` the attack states are entered at once and their clips call "InstantiateBullet".
// The special clip calls "StartFireThrow" and "StopFireThrow".
std::shared_ptr<engine::AnimatorController> MeleeEnemyController(bool gunner);
// States "Idle", "Walk", "Chase", "Attack", "Dead"; trigger "Attack".
std::shared_ptr<engine::AnimatorController> RangedEnemyController();
// The same with the clips of the model on the states of their names.
std::shared_ptr<engine::AnimatorController> MeleeEnemyController(bool gunner, const engine::ModelAssetRef& model);
std::shared_ptr<engine::AnimatorController> RangedEnemyController(const engine::ModelAssetRef& model);
// A gun's recoil: trigger "Fire".
std::shared_ptr<engine::AnimatorController> GunController();

engine::PrefabRef MeleeBrawler();
engine::PrefabRef BossBrawler();
engine::PrefabRef Gunner();
engine::PrefabRef LaserTurret();
engine::PrefabRef RouteWalker();
engine::PrefabRef LaserDrone();
engine::PrefabRef KamikazeDrone();

// Effects: a death blast and the projectiles.
engine::PrefabRef EnemyDeathBlast();
// The same burst for the ranged and flying enemies, which place it at their middle.
engine::PrefabRef MachineDeathBlast();
engine::PrefabRef GunnerBullet();
engine::PrefabRef KitBullet();
engine::PrefabRef LaserBeam();

}  // namespace content
