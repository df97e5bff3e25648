// aimNshootInput: reads the touch controls into aimNshoot's inputs each frame: "Zoom" and "Fire"
// pressed this frame, the swipe axes "Mouse X" and "Mouse Y". The HUD's aim and fire buttons
// press the same two controls through TapZoom and TapFire (a click reaches the next frame's read,
// since UI clicks are delivered after the frame's updates).
#pragma once

#include "engine/core/Component.h"
#include "hero/aimNshoot.h"

namespace game {

class aimNshootInput : public engine::Component {
public:
    static constexpr const char* kMissingLabel = "Missing component: ";
    static constexpr const char* kMissingText = " doesn't contain aimNshoot script while aimNshootInput has a requirement";

    // A press of "Zoom" / "Fire" from the HUD, read by the next Update.
    void TapZoom() { zoomTapped_ = true; }
    void TapFire() { fireTapped_ = true; }

    void Start() override;
    void Update() override;

private:
    engine::Ref<aimNshoot> aim_;
    bool zoomTapped_ = false;
    bool fireTapped_ = false;
};

}  // namespace game
