// The city viewer (gearshift --viewer): the city layout drawn as boxes on a ground plane, with
// rooftop turrets and a patrolling tracked vehicle, seen through the free fly camera.
#pragma once

#include "engine/scene/Scene.h"

namespace content {

inline constexpr int kViewerTurrets = 6;

void BuildViewerScene(engine::Scene& scene);

}  // namespace content
