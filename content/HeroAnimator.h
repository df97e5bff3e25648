// The hero robot's animator controller as data: locomotion, airborne, crouch, melee chain and
// strafe on the base layer, and the upper-body, wall-run, landing, footstep and swing layers.
#pragma once

#include <memory>

#include "engine/animation/AnimatorController.h"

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
};

// Root-motion speeds of the grounded blend, m/s at "Forward" 0.5 and 1.
inline constexpr float kHeroWalkSpeed = 2.0f;
inline constexpr float kHeroRunSpeed = 5.0f;

// The controller, built once and shared by every hero animator.
std::shared_ptr<const engine::AnimatorController> HeroAnimatorController();

}  // namespace content
