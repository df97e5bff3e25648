// The hero's part of the gameplay scene: the street under the whole city with a block to try
// the hero's moves at the city's start, and the robot standing there with its HUD.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace content {

// Builds them and returns the robot (the gameplay scene's hero object).
engine::SceneObject* BuildGamePlayHero(engine::Scene& scene);

}  // namespace content
