// RenderSettings: sky, ambient light and fog of one scene. Every scene starts with the defaults:
// get them with RenderSettings::Of(scene) (made on first use) and set what the scene needs.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace engine {

class RenderSettings : public SceneSystem {
public:
    enum class FogMode { Linear, Exponential, ExponentialSquared };

    explicit RenderSettings(Scene&) {}

    // Sky gradient drawn behind everything by a Skybox camera: horizon to zenith.
    Color skyColor{0.42f, 0.62f, 0.90f, 1.0f};
    Color horizonColor{0.80f, 0.86f, 0.92f, 1.0f};
    Color ambientLight{0.38f, 0.40f, 0.45f, 1.0f};
    // The ambient light is brighter and bluer from the sky on what faces up, dimmer and warmer
    // from the ground on what faces down: these tints multiply ambientLight.
    Color ambientSkyTint{1.15f, 1.18f, 1.25f, 1.0f};
    Color ambientGroundTint{0.75f, 0.70f, 0.62f, 1.0f};
    // Side of the square of ground, ahead of the camera, in which the sun's light casts shadows.
    float shadowDistance = 90.0f;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.75f, 0.80f, 0.86f, 1.0f};
    float fogDensity = 0.01f;        // exponential modes
    float fogStartDistance = 30.0f;  // linear mode
    float fogEndDistance = 300.0f;

    static RenderSettings& Of(Scene& scene) { return scene.GetSystem<RenderSettings>(); }
};

}  // namespace engine
