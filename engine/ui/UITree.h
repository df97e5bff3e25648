// UITree: walks the UI of a scene in draw order, with each element's rect. Shared by the UI
// pass (drawing) and the hit test, so what is clicked is what is drawn.
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace engine {

class UITree {
public:
    // Root canvases (no canvas above them) that are active and enabled, in draw order:
    // ascending sortingOrder, scene order on a tie.
    static std::vector<Canvas*> SortedCanvases(Scene& scene);
    // The same into `out` (cleared first), without world-space canvases when `screenSpaceOnly`.
    static void SortedCanvases(Scene& scene, bool screenSpaceOnly, std::vector<Canvas*>& out);

    // Calls fn(SceneObject&, const Rect&) for the canvas's object and every active object below
    // it, depth-first, parents before children; rects are in canvas reference pixels within
    // {0, 0, canvasSize}. An object without a UIRect takes its parent's rect.
    template <typename Fn>
    static void Walk(const Canvas& canvas, Vec2 canvasSize, Fn&& fn) {
        Visit<false>(canvas.gameObject(), Rect{0, 0, canvasSize.x, canvasSize.y}, fn);
    }
    // The same for a hit test: not below an element whose children take no clicks
    // (UIRect::hitTestChildren).
    template <typename Fn>
    static void WalkHitTest(const Canvas& canvas, Vec2 canvasSize, Fn&& fn) {
        Visit<true>(canvas.gameObject(), Rect{0, 0, canvasSize.x, canvasSize.y}, fn);
    }

private:
    template <bool kHitTest, typename Fn>
    static void Visit(SceneObject& obj, const Rect& parent, Fn& fn) {
        if (!obj.activeInHierarchy() || obj.IsDestroyRequested()) return;
        Rect r = parent;
        const UIRect* ui = obj.GetComponent<UIRect>();
        if (ui) r = ui->Layout(parent);
        fn(obj, r);
        if (kHitTest && ui && !ui->hitTestChildren) return;
        for (Transform* child : obj.transform().children()) Visit<kHitTest>(child->gameObject(), r, fn);
    }
};

}  // namespace engine
