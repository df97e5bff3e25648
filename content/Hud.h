// The gameplay HUD made one layout: what the hero, car, flow and presentation builders put on
// their canvases is kept, anchored to the screen's edges so it holds at 1280x720 and at any
// window size, and the missing controls are added: fire and punch buttons, the key hints, the
// escape key for the pause menu. Also arms the hero's fists.
#pragma once

#include "content/HeroRobot.h"
#include "content/TransformationSetup.h"
#include "engine/core/Component.h"
#include "engine/scene/Scene.h"

namespace content {

// Damage of one punch of the hero's fists.
inline constexpr float kFistDamage = 34.0f;

// HUD object names the autoplay and tests look for.
namespace hud {
inline constexpr const char* kFireButton = "FireButton";
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kTransformButton = "TransformButton";
inline constexpr const char* kKeyHints = "KeyHints";
}  // namespace hud

// Puts an attack volume on each of the hero's fists that has none yet.
void ArmHero(engine::Scene& scene, const HeroRobot& robot);

// Adds the fire control and the key hints, wires the aim button to the gun, and lays the HUD out.
void BuildHudControls(engine::Scene& scene, const HeroRobot& robot, const HeroForms& forms);

// Escape opens the pause menu through its button, and closes it again through Resume.
class HudPauseKey : public engine::Component {
public:
    engine::Ref<engine::SceneObject> PauseButton;
    engine::Ref<engine::SceneObject> ResumeButton;
    engine::Ref<engine::SceneObject> PauseMenu;

    void Update() override;
};

}  // namespace content
