/*
 * Works out UI rectangles from anchors, pivot and size. CanvasRect climbs to the nearest ancestor
 * that has a UIRect and asks it for its own rect, so the recursion ends at a canvas or at the
 * default size. Layout then places each child on the way back. Nothing is cached: every call walks
 * the chain again.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

Rect UIRect::Layout(const Rect& p) const {
    float ax0 = p.x + p.width * anchorMin.x, ay0 = p.y + p.height * anchorMin.y;
    float ax1 = p.x + p.width * anchorMax.x, ay1 = p.y + p.height * anchorMax.y;
    float w = (ax1 - ax0) + sizeDelta.x;
    float h = (ay1 - ay0) + sizeDelta.y;
    // The pivot point sits at the anchors' reference point plus the anchored position.
    float refX = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float refY = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    // Parent 200 wide from 0, anchors 0.5, pivot 0, position 10, size 100: refX is 110 and the
    // element spans 110 to 210.
    return {refX - w * pivot.x, refY - h * pivot.y, w, h};
}

Rect UIRect::CanvasRect() const {
    // Parent chain up to the canvas.
    const Transform* parent = transform().parent();
    Rect parentRect;
    bool found = false;
    for (const Transform* t = parent; t; t = t->parent()) {
        if (auto* r = t->gameObject().GetComponent<UIRect>()) {
            parentRect = r->CanvasRect();
            found = true;
            break;
        }
        if (auto* c = t->gameObject().GetComponent<Canvas>()) {
            Vec2 size = c->size();
            parentRect = {0, 0, size.x, size.y};
            found = true;
            break;
        }
    }
    if (!found) {
        // A topmost canvas takes its full size and its own anchors are ignored.
        if (auto* c = gameObject().GetComponent<Canvas>()) return {0, 0, c->size().x, c->size().y};
        parentRect = {0, 0, Canvas::kDefaultWidth, Canvas::kDefaultHeight};
    }
    return Layout(parentRect);
}

}  // namespace engine
