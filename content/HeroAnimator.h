// The hero robot's animator controller as data: locomotion, airborne, crouch, melee chain and
// strafe on the base layer, and the upper-body, wall-run, landing, footstep and swing layers.
#pragma once

#include <memory>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/ModelAsset.h"

namespace content {

// Layer indices of the hero's controller (the swing layer is the one the web release resets).
enum HeroAnimatorLayer : int {
    kHeroBaseLayer = 0,
    kHeroAimLayer = 1,
    kHeroShootLayer = 2,
    kHeroWallRunLayer = 3,
    kHeroLandingLayer = 4,
    kHeroFootstepLayer = 5,
    kHeroSwingLayer = 6,
    kHeroHitLayer = 7,
};

// Root-motion speeds of the grounded blend, m/s at "Forward" 0.5 and 1.
inline constexpr float kHeroWalkSpeed = 2.0f;
inline constexpr float kHeroRunSpeed = 5.0f;

// Walking up a wall plays its stride this many times faster at a full stick (the wall walk keeps
// the grounded run's speed; its clip's strides are a walk's).
inline constexpr float kHeroWallWalkPace = 2.5f;

// The controller, built once and shared by every hero animator. Besides the parameters the
// hero's components feed, "WallWalk" (bool), "Hit" (trigger) and "Dead" (bool) come from
// HeroBodyCues.
std::shared_ptr<const engine::AnimatorController> HeroAnimatorController();
// The same with the clips of a robot's model on its states (one controller per model): idle,
// walk and run by "Forward", jump and fall by "Jump", crouch and crouch walk, the three strikes,
// aim and the four strafes, the gun's kick, wall cling and wall run by "WallSpeed", landing, the
// web swing, the wall walk, the flinch of a hit (upper body) and the death. The walk and run clips' footfalls call the footsteps; without them (a stand-in)
// the footstep layer does.
std::shared_ptr<const engine::AnimatorController> HeroAnimatorController(const engine::ModelAssetRef& model);

}  // namespace content
