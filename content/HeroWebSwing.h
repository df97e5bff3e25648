// Starts and ends the hero's web swing, which the game itself leaves to the scene: on its key
// it hangs the hero from an anchor above and ahead on a hinge joint, draws the web line, raises
// the swing flag of wall clinging and the swing animator layer; letting go releases the web.
#pragma once

#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace content {

class HeroWebSwing : public engine::Component {
public:
    engine::KeyCode AttachKey = engine::KeyCode::Q;  // held while swinging (F strikes)
    float AnchorHeight = 9.0f;   // metres above the hero
    float AnchorAhead = 7.0f;    // metres ahead of the hero
    float StartSpeed = 7.0f;     // forward speed given when the web catches
    float StartLift = 5.0f;      // upward speed given when swinging off the ground
    float LineWidth = 0.03f;
    engine::Vec3 Hand{0.2f, 1.6f, 0.1f};  // where the line leaves the hero, local

    // Shoots the web; nothing while already swinging, clinging, or before the swing re-arms.
    void Attach();
    // Lets go of the web (the forward throw).
    void Release();

    void Update() override;
    void LateUpdate() override;

private:
    engine::Vec3 anchor_{};
};

}  // namespace content
