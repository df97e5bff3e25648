// The on-screen controls of a touch screen in the gameplay scene: the movement stick on the
// screen's left half (for both forms), and on the robot's HUD the buttons a phone player needs on
// foot beside the HUD's own aim, fire and car buttons: jump, punch and the web line. The right
// half is the look area (a drag there turns the view). Shown only while the device in use is
// touch, and never over the pause menu, the panels it opens, the briefing or the result panels.
#pragma once

#include <vector>

#include "content/HeroRobot.h"
#include "content/Hud.h"
#include "content/TransformationSetup.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene/Scene.h"

namespace content {

namespace hud {
inline constexpr const char* kTouchCanvas = "TouchCanvas";
inline constexpr const char* kTouchStick = "TouchStick";
inline constexpr const char* kTouchButtons = "TouchButtons";
inline constexpr const char* kJumpTouchButton = "JumpTouchButton";
inline constexpr const char* kPunchTouchButton = "PunchTouchButton";
inline constexpr const char* kSwingTouchButton = "SwingTouchButton";
}  // namespace hud

// Builds the controls; `keys` tells when a panel holds the screen.
void BuildTouchControls(engine::Scene& scene, const HeroRobot& robot, const HeroForms& forms, HudKeys& keys);

// Shows the touch controls while the player uses the touch screen.
class TouchControlsView : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> Controls;
    // The HUD of the robot and of the car: with neither shown (the change between them) the
    // stick is not shown either.
    std::vector<engine::Ref<engine::SceneObject>> FormCanvases;
    engine::Ref<HudKeys> Keys;
    // Buttons that do nothing while the hero aims (the motor is not driven then): jump, the web.
    std::vector<engine::Ref<engine::SceneObject>> HiddenWhileAiming;

    bool ControlsShown() const;
    void Update() override;
};

}  // namespace content
