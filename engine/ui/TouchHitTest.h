// What a finger landing on the screen meets, for the input layer's touch controls: an on-screen
// touch button or stick, a UI button or panel (a tap clicks it), or nothing (the finger looks
// around). A label over a stick's area lets the thumb through to the stick.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/TouchControls.h"
#include "engine/scene/Scene.h"

namespace engine {

TouchTarget TouchTargetAt(Scene& scene, Vec2 screen);

}  // namespace engine
