// The feel of a fight in the gameplay scene: the hit pause, the hero's hit feedback (the red
// flash, the screen-edge cue of where a hit came from, the trail on the health bar, the shove),
// the punch that turns to the thug at hand, and, on every enemy template, the flash and shove of a blow that lands and the glow of a
// wind-up.
#pragma once

#include "content/HeroRobot.h"
#include "engine/scene/Scene.h"

namespace content {

inline constexpr const char* kHitCanvasName = "HitFeedbackCanvas";
// Under every other canvas: the flash and the edge cue tint the world, not the HUD.
inline constexpr int kHitCanvasSorting = -1;

void AddFightFeedback(engine::Scene& scene, const HeroRobot& robot);

}  // namespace content
