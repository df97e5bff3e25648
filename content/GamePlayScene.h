// The gameplay scene: the city, the level controller with its level table, loss reasons, UI
// panels and sounds, the hero in both forms with the Manager and the enemy spawner, traffic,
// turrets, the level intro and the HUD.
#pragma once

#include "content/Levels.h"
#include "engine/scene/Scene.h"

namespace content {

// Computer-driven cars on the city's block loops, and turrets on its roofs.
constexpr int kTrafficCars = 8;
constexpr int kRooftopTurrets = 4;

void BuildGamePlay(engine::Scene& scene);

}  // namespace content
