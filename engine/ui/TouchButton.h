// An on-screen touch button: a finger that lands on its object's area (a raycast-target Graphic)
// holds the named button `input` until it lifts, through the touch controls of the input layer.
// It is no Button: it takes no clicks, so a tap counts once. Its Graphic shows `pressedColor`
// while the named button is held.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

class TouchButton : public Component {
public:
    std::string input;
    Color pressedColor{1.0f, 0.85f, 0.3f, 0.95f};
    // The tint while the button is up is the Graphic's colour when the button starts; `input` is
    // read then too.
    void Start() override;
    void LateUpdate() override;

private:
    Color normalColor_ = Color::White();
    Name held_;  // `input`, as read each frame
};

}  // namespace engine
