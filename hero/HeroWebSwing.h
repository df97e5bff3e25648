// Starts and ends the hero's web swing, which wall clinging leaves to whatever starts it: on the
// button "Swing" it hangs the airborne hero on a hinge joint from a point of a building above and
// ahead (with no building within reach the web does not catch), draws the web line, raises the
// swing flag of wall clinging and the swing animator layer; letting go of the button releases the
// web (the forward throw), and catching a wall, or the robot being put away, lets go of the line
// without one. However the swing ends, the web re-arms half a second later.
// It sits beside VantorControllerOriginal on the hero robot and drives it through its fields.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "game_flow/SceneContract.h"

namespace game {

class VantorControllerOriginal;

class HeroWebSwing : public engine::Component {
public:
    float MaxLength = 45.0f;       // metres the web reaches
    // What the web catches on: the city's buildings and walls.
    engine::LayerMask AnchorMask = contract::kSolidMask;
    float GroundClearance = 0.5f;  // the swing's arc keeps the hero's feet this far over the ground
    float StartSpeed = 7.0f;     // forward speed given when the web catches
    float LineWidth = 0.03f;
    engine::Vec3 Hand{0.2f, 1.6f, 0.1f};  // where the line leaves the hero, local

    // Shoots the web; nothing on the ground, while already swinging or clinging, before the
    // swing re-arms, or with no building in reach.
    void Attach();
    // The building point the web would catch on now, the hero's swing clearing the ground;
    // nothing when there is none.
    std::optional<engine::Vec3> FindAnchor() const;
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
    // An anchor at least this far above the hero: a line that only reaches a kerb is no swing.
    static constexpr float kMinRise = 4.0f;
    // Of two anchors, a metre aside counts as much as this much less ahead.
    static constexpr float kAsidePenalty = 0.5f;
    // Whether the swing from the hero's place on a line to `anchor` keeps GroundClearance over
    // the ground beneath its arc.
    bool ArcClears(const engine::Vec3& anchor) const;
    // The line lets go without the release's throw; the web re-arms as after a release.
    void DropLine(VantorControllerOriginal& web);
    // The line is gone (released or caught on a wall): the hero's body stops rotating freely,
    // and unless it clings to a wall it is set upright, keeping its heading.
    void EndSwing(bool upright);

    engine::Vec3 anchor_{};
    bool swinging_ = false;
};

}  // namespace game
