/*
 * Reads the button name and resting colour once at start, then recolours its Graphic each frame
 * from that button's state.
 */
#include "engine/ui/TouchButton.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace engine {

void TouchButton::Start() {
    held_ = Name(input);
    if (Graphic* g = GetComponent<Graphic>()) normalColor_ = g->color;
}

void TouchButton::LateUpdate() {
    if (Graphic* g = GetComponent<Graphic>()) g->color = Input::GetButton(held_) ? pressedColor : normalColor_;
}

}  // namespace engine
