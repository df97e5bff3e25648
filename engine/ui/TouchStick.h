// The on-screen movement stick. Its object's rect is where a thumb takes the stick (give it a
// clear raycast-target Graphic); the input layer's touch controls turn the thumb's push into the
// movement axes. `Base` and `Knob` (anchored at the area's bottom-left corner) are drawn where the
// thumb holds the stick, and at Base's resting place while no thumb does.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/UIRect.h"

namespace engine {

class TouchStick : public Component {
public:
    // Reference pixels from the centre to full deflection.
    float radius = 80.0f;
    // The base stays at its resting place and a thumb anywhere in the area pushes from there;
    // otherwise the stick comes to where the thumb lands.
    bool fixedCentre = false;
    Ref<UIRect> Base;
    Ref<UIRect> Knob;

    // The touch target of a thumb landing on the area (sizes in screen pixels).
    TouchTarget Target() const;
    void Start() override;
    void LateUpdate() override;

private:
    Vec2 rest_;  // Base's resting place, reference pixels from the area's bottom-left
};

}  // namespace engine
