/*
 * Resolves a screen point by asking the UI raycast for the topmost hit, then climbing from the hit
 * object to the nearest touch button, stick or Button. If the climb finds none, a stick whose area
 * holds the point takes the touch, and otherwise the UI does. A point that hits nothing gives the
 * default target, even over a stick's area.
 */
#include "engine/ui/TouchHitTest.h"

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchStick.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UITree.h"

namespace engine {

namespace {

bool Listening(const Component* c) { return c && c->isActiveAndEnabled() && !c->IsDestroyRequested(); }

// The topmost shown stick whose area holds the point.
const TouchStick* StickUnder(Scene& scene, Vec2 screen) {
    std::vector<Canvas*> canvases;
    UITree::SortedCanvases(scene, true, canvases);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas& canvas = **it;
        const Vec2 p = UIEventSystem::ScreenToCanvas(canvas, screen);
        const TouchStick* found = nullptr;
        UITree::WalkHitTest(canvas, canvas.size(), [&](SceneObject& obj, const Rect& r) {
            const TouchStick* s = obj.GetComponent<TouchStick>();
            // Later matches replace earlier ones, so the stick walked last, which is drawn on top,
            // wins.
            if (Listening(s) && r.Contains(p)) found = s;
        });
        if (found) return found;
    }
    return nullptr;
}

}  // namespace

TouchTarget TouchTargetAt(Scene& scene, Vec2 screen) {
    Component* hit = UIEventSystem::RaycastTarget(scene, screen);
    if (!hit) return {};
    for (const Transform* t = &hit->transform(); t; t = t->parent()) {
        const SceneObject& o = t->gameObject();
        if (const TouchButton* b = o.GetComponent<TouchButton>(); Listening(b)) {
            TouchTarget target;
            target.kind = TouchTarget::Kind::Button;
            target.button = b->input;
            return target;
        }
        if (const TouchStick* s = o.GetComponent<TouchStick>(); Listening(s)) return s->Target();
        // A Button that is enabled but not interactable also ends the climb, as it swallows clicks
        // too.
        if (const Button* b = o.GetComponent<Button>(); b && b->enabled()) {
            TouchTarget target;
            target.kind = TouchTarget::Kind::UI;
            return target;
        }
        // Checked after the object's own components, so a button on the canvas object itself still
        // counts.
        if (o.GetComponent<Canvas>()) break;
    }
    // A label or a backdrop: over a stick's area the thumb takes the stick, elsewhere the UI
    // swallows the tap as it swallows a click.
    if (const TouchStick* s = StickUnder(scene, screen)) return s->Target();
    TouchTarget target;
    target.kind = TouchTarget::Kind::UI;
    return target;
}

}  // namespace engine
