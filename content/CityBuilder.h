// The city of the gameplay scene, built from CityLayout: the ground and its streets, every
// building as a static box with its collider on the layer the layout gives it (15 cling walls,
// 11 walk-up walls, on their west faces), parks, squares, trees and lamps, the border barriers,
// the sky, fog and sun.
// Everything solid is static, so the navigation mesh covers the streets and squares.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace content {

struct City {
    engine::SceneObject* root = nullptr;    // "City"
    engine::SceneObject* ground = nullptr;  // the street surface, top at y = 0
    engine::SceneObject* sun = nullptr;
    // The hero's rotation on a walk-up wall (turned to the face it walks up).
    engine::SceneObject* wallOrientation = nullptr;
    int solidCount = 0;  // static colliders placed
};

// Street surface beyond the outermost blocks, metres, and the barrier that closes the city.
inline constexpr float kCityMargin = 24.0f;
inline constexpr float kBarrierHeight = 1.2f;

City BuildCity(engine::Scene& scene);

}  // namespace content
