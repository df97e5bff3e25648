// aimNshootInput: reads the touch controls into aimNshoot's inputs each frame: "Zoom" and "Fire"
// pressed this frame, the swipe axes "Mouse X" and "Mouse Y". The HUD's aim and fire buttons
// press the same two controls through TapZoom and TapFire (a click reaches the next frame's read,
// since UI clicks are delivered after the frame's updates). A click that the control map also
// delivered as the named input in its frame (a mouse button bound to "Fire") counts once.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "hero/aimNshoot.h"

namespace game {

class aimNshootInput : public engine::Component {
public:
    static constexpr const char* kMissingLabel = "Missing component: ";
    static constexpr const char* kMissingText = " doesn't contain aimNshoot script while aimNshootInput has a requirement";

    // A press of "Zoom" / "Fire" from the HUD, read by the next Update.
    void TapZoom();
    void TapFire();

    void Start() override;
    void Update() override;

private:
    engine::Ref<aimNshoot> aim_;
    // A HUD press waiting for the next read, and the frames of the last tap and named press.
    struct Press {
        bool tapped = false;
        uint64_t tapFrame = 0;
        uint64_t namedFrame = 0;
        void Tap();
        bool Read(bool namedDown);
    };
    Press zoom_;
    Press fire_;
};

}  // namespace game
