// The gameplay scene's sound: the city's music, clicks on every button, the hero's steps, fists,
// shots and cries, and the car's engine and crashes (the clips come from the soundtrack).
#pragma once

#include "content/HeroRobot.h"
#include "content/TransformationSetup.h"
#include "engine/scene/Scene.h"

namespace content {

void AddGamePlaySounds(engine::Scene& scene, const HeroRobot& robot, const HeroForms& forms);

}  // namespace content
