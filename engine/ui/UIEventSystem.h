// UIEventSystem: hit-testing of UI buttons, made for each scene that has a canvas.
//
// Each frame, after input was sampled (in the scene's animation phase, so this frame's Update
// has seen the same input), it highlights the button under the mouse and delivers every click
// or touch of Input::clicks() to the topmost raycast target under it: a Graphic with
// raycastTarget set, or the own UIRect of a Button without a Graphic, on an active canvas.
// The click goes to the nearest Button on that target's object or its parents; a
// non-interactable button, or a target with no button (a panel), swallows it.
//
// Topmost: canvases in descending sortingOrder (later ones first on a tie); within a canvas the
// element drawn last (depth-first hierarchy order, children over their parents) is on top.
// Screen points are window pixels with the origin at the top-left, as Input reports them.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIRect.h"

namespace engine {

class Button;
class Canvas;

class UIEventSystem : public SceneSystem {
public:
    explicit UIEventSystem(Scene& scene) : scene_(scene) {}
    void Animate(float dt) override;

    // The element that catches a click at `screen`, as described above; null over nothing.
    static Component* RaycastTarget(Scene& scene, Vec2 screen);
    // The button a click at `screen` reaches, or null (none, swallowed, or not interactable).
    static Button* ButtonAt(Scene& scene, Vec2 screen);
    // Delivers one click at `screen`; true when a button took it.
    static bool ClickAt(Scene& scene, Vec2 screen);
    // Where a person would click `button`: the centre of its area in screen pixels, or nothing
    // when it is not shown (inactive, no canvas, or zero size).
    static std::optional<Vec2> ScreenCenter(const Button& button);
    // The element's rect in screen pixels (origin top-left: x, y is the top-left corner).
    static std::optional<Rect> ScreenRect(const UIRect& rect);

    // Canvas reference pixels (origin bottom-left) <-> screen pixels (origin top-left).
    static Vec2 ScreenToCanvas(const Canvas& canvas, Vec2 screen);
    static Vec2 CanvasToScreen(const Canvas& canvas, Vec2 canvasPoint);

    uint64_t clicksDelivered() const { return delivered_; }

    // Canvases whose OnEnable ran and OnDisable is owed, in no particular order.
    const std::vector<Canvas*>& enabledCanvases() const { return canvases_; }
    // The same in draw order: ascending sortingOrder, then scene order.
    const std::vector<Canvas*>& SortedEnabledCanvases();
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    // Buttons whose OnEnable ran and OnDisable is owed, in no particular order.
    const std::vector<Button*>& enabledButtons() const { return buttons_; }
    void AddButton(Button* b);
    void RemoveButton(Button* b);
    ~UIEventSystem() override;

private:
    Scene& scene_;
    std::vector<Canvas*> canvases_;
    std::vector<Button*> buttons_;
    Ref<Button> hovered_;
    uint64_t delivered_ = 0;
};

}  // namespace engine
