// The gameplay HUD made one layout: what the hero, car, flow and presentation builders put on
// their canvases is kept, anchored to the screen's edges so it holds at 1280x720 and at any
// window size, and what was missing is added: the key hints and the escape key for the pause menu.
#pragma once

#include "content/HeroRobot.h"
#include "content/TransformationSetup.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/scene/Scene.h"

namespace content {

// HUD object names the autoplay and tests look for.
namespace hud {
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kTransformButton = "TransformButton";
inline constexpr const char* kKeyHints = "KeyHints";
}  // namespace hud

// Adds the key hints and the escape key, and lays the HUD out.
void BuildHudControls(engine::Scene& scene, const HeroRobot& robot, const HeroForms& forms);

// Shows what another text shows (the level reward, on the final result panel as well).
class HudMirrorText : public engine::Component {
public:
    engine::Ref<engine::Text> Source;
    engine::Ref<engine::Text> Target;

    void LateUpdate() override;
};

// Escape opens the pause menu through its button, and closes it again through Resume.
class HudPauseKey : public engine::Component {
public:
    engine::Ref<engine::SceneObject> PauseButton;
    engine::Ref<engine::SceneObject> ResumeButton;
    engine::Ref<engine::SceneObject> PauseMenu;

    void Update() override;
};

}  // namespace content
