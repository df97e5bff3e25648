/*
 * Converts between the screen pixels of touch input and the reference pixels of the stick's area.
 * The resting place is read from Base once at start, because LateUpdate then overwrites Base's
 * position every frame; Target and LateUpdate both work from that stored value.
 */
#include "engine/ui/TouchStick.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

void TouchStick::Start() {
    if (UIRect* base = Base.Get()) rest_ = base->anchoredPosition;
}

TouchTarget TouchStick::Target() const {
    TouchTarget t;
    t.kind = TouchTarget::Kind::Stick;
    const Canvas* canvas = GetComponentInParent<Canvas>();
    const UIRect* area = GetComponent<UIRect>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // A radius of 80 at a scale factor of 1.5 becomes 120 screen pixels.
    t.stickRadius = radius * scale;
    t.fixedCentre = fixedCentre;
    if (canvas && area) {
        const Rect r = area->CanvasRect();
        t.centre = UIEventSystem::CanvasToScreen(*canvas, {r.x + rest_.x, r.y + rest_.y});
    }
    return t;
}

void TouchStick::LateUpdate() {
    UIRect* base = Base.Get();
    UIRect* knob = Knob.Get();
    const Canvas* canvas = GetComponentInParent<Canvas>();
    const UIRect* area = GetComponent<UIRect>();
    const TouchStickView view = Input::touchStick();
    // Both start at rest, so letting go, or having no canvas or rect, puts the parts back there.
    Vec2 centre = rest_, thumb = rest_;
    if (view.held && canvas && area) {
        // The view is in screen pixels; the base and knob sit in the area's reference pixels.
        const Rect r = area->CanvasRect();
        const Vec2 origin{r.x, r.y};
        centre = UIEventSystem::ScreenToCanvas(*canvas, view.centre) - origin;
        thumb = UIEventSystem::ScreenToCanvas(*canvas, view.thumb) - origin;
    }
    if (base) base->anchoredPosition = centre;
    if (knob) knob->anchoredPosition = thumb;
}

}  // namespace engine
