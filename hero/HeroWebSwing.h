// Starts and ends the hero's web swing, which wall clinging leaves to whatever starts it: on the
// button "Swing" it hangs the airborne hero from an anchor above and ahead on a hinge joint,
// draws the web line, raises the swing flag of wall clinging and the swing animator layer;
// letting go of the button releases the web (the forward throw), and catching a wall, or the robot being put away, lets go of the
// line without one. However the swing ends, the web re-arms half a second later.
// It sits beside VantorControllerOriginal on the hero robot and drives it through its fields.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class VantorControllerOriginal;

class HeroWebSwing : public engine::Component {
public:
    float AnchorHeight = 9.0f;   // metres above the hero
    float AnchorAhead = 7.0f;    // metres ahead of the hero, at most: closer overhead when shot low
    float GroundClearance = 0.5f;  // the swing's arc keeps the hero's feet this far over the ground
    float StartSpeed = 7.0f;     // forward speed given when the web catches
    float LineWidth = 0.03f;
    engine::Vec3 Hand{0.2f, 1.6f, 0.1f};  // where the line leaves the hero, local

    // Shoots the web; nothing on the ground, while already swinging or clinging, or before the
    // swing re-arms.
    void Attach();
    // Lets go of the web with the forward throw.
    void Release();
    bool swinging() const { return swinging_; }
    // The world point the line hangs from.
    const engine::Vec3& anchor() const { return anchor_; }

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // How far down the ground below the swing is looked for.
    static constexpr float kGroundSearch = 200.0f;
    // How far ahead the anchor may be for the arc to clear the ground.
    float SafeAhead() const;
    // The line lets go without the release's throw; the web re-arms as after a release.
    void DropLine(VantorControllerOriginal& web);
    // The line is gone (released or caught on a wall): the hero's body stops rotating freely,
    // and unless it clings to a wall it is set upright, keeping its heading.
    void EndSwing(bool upright);

    engine::Vec3 anchor_{};
    bool swinging_ = false;
};

}  // namespace game
