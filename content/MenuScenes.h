// The menu scenes: splash screen, main menu, character and mode selection, level selection.
#pragma once

#include "engine/scene/Scene.h"

namespace content {

// Seconds the splash screen shows before the main menu.
constexpr float kSplashSeconds = 2.0f;

void BuildSplashScreen(engine::Scene& scene);
void BuildMainMenu(engine::Scene& scene);
void BuildLevelSelection(engine::Scene& scene);
void BuildPlayerSelection(engine::Scene& scene);

}  // namespace content
