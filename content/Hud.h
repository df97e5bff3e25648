// The gameplay HUD made one layout: what the hero, car, flow and presentation builders put on
// their canvases is kept, anchored to the screen's edges so it holds at 1280x720 and at any
// window size, and what was missing is added: the key hints and the escape key for the pause menu.
#pragma once

#include <vector>

#include "content/HeroRobot.h"
#include "content/TransformationSetup.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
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

// The keys' way to the HUD's buttons, and the captured pointer during play.
// Escape (the device's back key) opens the pause menu through its button, closes what the pause
// menu opened (help, leave the level) and otherwise resumes; over a result panel or the loading
// screen it does nothing. T (controller Y) presses the shown transform button and Return
// (controller Start) the shown tutorial or briefing button, since a captured pointer clicks
// nothing. The pointer is captured while no panel that wants it is shown.
class HudKeys : public engine::Component {
public:
    engine::Ref<engine::SceneObject> PauseButton;
    engine::Ref<engine::SceneObject> ResumeButton;
    engine::Ref<engine::SceneObject> PauseMenu;
    std::vector<engine::Ref<engine::SceneObject>> PauseOverlays;  // opened from the pause menu
    std::vector<engine::Ref<engine::SceneObject>> Blockers;       // result panels, loading screen
    std::vector<engine::Ref<engine::SceneObject>> FreePointer;    // other panels read with the pointer
    std::vector<engine::Ref<engine::Button>> TransformButtons;
    std::vector<engine::Ref<engine::Button>> ConfirmButtons;      // the first shown one takes Return

    // True while something that wants the pointer is shown.
    bool PanelShown() const;
    void Update() override;

private:
    void Escape();
};

}  // namespace content
