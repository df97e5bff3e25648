// Layout of a UI element inside its parent element (or the canvas), in reference pixels.
//
// Anchors are fractions of the parent's rect (0,0 bottom-left, 1,1 top-right). With both anchors
// equal the element has `sizeDelta` as its size and sits at `anchoredPosition` from the anchor
// point; with anchors apart it stretches and `sizeDelta` is added to the stretched size.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class UIRect : public Component {
public:
    static constexpr uint32_t kFamily = kFamilyUIRect;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    // False: nothing below this element takes a click (a map's icons), so the hit test of a
    // pointer passes over everything under it without looking.
    bool hitTestChildren = true;

    // Stretches the element over its whole parent.
    void Fill() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
    // The element's rect given the parent's rect.
    Rect Layout(const Rect& parent) const;
    // The element's rect in canvas reference pixels, following the parent UIRects up to the canvas
    // (whose size follows the current Screen, see Canvas).
    Rect CanvasRect() const;
};

}  // namespace engine
