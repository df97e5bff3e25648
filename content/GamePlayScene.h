// The gameplay scene: the level controller with its level table, loss reasons, UI panels and
// sounds, the effects object, the level content and a stand-in hero.
#pragma once

#include "engine/scene/Scene.h"

namespace content {

// Story levels the scene holds (the controller's PlayableLevels).
constexpr int kPlayableLevels = 6;
// Metres within which the hero completes an objective at its finish point.
constexpr float kFinishRadius = 4.0f;

void BuildGamePlay(engine::Scene& scene);

}  // namespace content
