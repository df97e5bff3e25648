#include "engine/ui/UIEventSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UITree.h"

namespace engine {

std::vector<Canvas*> UITree::SortedCanvases(Scene& scene) {
    std::vector<Canvas*> out;
    SortedCanvases(scene, false, out);
    return out;
}

void UITree::SortedCanvases(Scene& scene, bool screenSpaceOnly, std::vector<Canvas*>& out) {
    out.clear();
    // The enabled canvases the scene's hit test lists; a scene without one has no canvas.
    UIEventSystem* ui = scene.FindSystem<UIEventSystem>();
    if (!ui) return;
    for (Canvas* c : ui->SortedEnabledCanvases()) {
        // The mode first: the hit test passes over a crowd's world-space bars without their objects.
        if (screenSpaceOnly && c->renderMode == Canvas::RenderMode::WorldSpace) continue;
        const SceneObject& o = c->gameObject();
        if (c->IsDestroyRequested() || o.IsDestroyRequested() || !o.activeInHierarchy() || !c->enabled()) continue;
        const uint32_t links = SceneObject::familyLinksVersion();
        if (!c->nestedKnown_ || c->nestedFor_ != links) {
            bool nested = false;
            for (const Transform* p = c->transform().parent(); p && !nested; p = p->parent())
                nested = p->gameObject().GetComponent<Canvas>() != nullptr;
            c->nested_ = nested;
            c->nestedFor_ = links;
            c->nestedKnown_ = true;
        }
        if (!c->nested_) out.push_back(c);
    }
}

namespace {
// Ascending sortingOrder, then scene order (component order on one object).
size_t ComponentIndex(const Canvas* c) {
    const auto& comps = c->gameObject().components();
    for (size_t k = 0; k < comps.size(); ++k)
        if (comps[k].get() == c) return k;
    return comps.size();
}
bool DrawnBefore(const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    int ia = a->gameObject().sceneIndex(), ib = b->gameObject().sceneIndex();
    return ia != ib ? ia < ib : ComponentIndex(a) < ComponentIndex(b);
}
}  // namespace

const std::vector<Canvas*>& UIEventSystem::SortedEnabledCanvases() {
    // The list stays sorted from frame to frame (canvases switched on go in at their place), so
    // checking costs a pass and sorting happens only after a canvas's order changed.
    if (!std::is_sorted(canvases_.begin(), canvases_.end(), DrawnBefore))
        std::sort(canvases_.begin(), canvases_.end(), DrawnBefore);
    return canvases_;
}

void UIEventSystem::AddCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
    // Health bars switch on and off all the time in a crowd: keep the order instead of sorting
    // a thousand canvases again.
    canvases_.insert(std::upper_bound(canvases_.begin(), canvases_.end(), c, DrawnBefore), c);
}

void UIEventSystem::RemoveCanvas(Canvas* c) {
    auto it = std::find(canvases_.begin(), canvases_.end(), c);
    if (it == canvases_.end()) return;
    canvases_.erase(it);
}

void UIEventSystem::AddButton(Button* b) {
    if (b->listSlot_ >= 0) return;
    b->listSlot_ = static_cast<int>(buttons_.size());
    b->listedIn_ = this;
    buttons_.push_back(b);
}

void UIEventSystem::RemoveButton(Button* b) {
    const int slot = b->listSlot_;
    b->listedIn_ = nullptr;
    b->listSlot_ = -1;
    if (slot < 0 || static_cast<size_t>(slot) >= buttons_.size() || buttons_[static_cast<size_t>(slot)] != b) return;
    buttons_[static_cast<size_t>(slot)] = buttons_.back();
    buttons_[static_cast<size_t>(slot)]->listSlot_ = slot;
    buttons_.pop_back();
}

UIEventSystem::~UIEventSystem() {
    for (Button* b : buttons_) b->listedIn_ = nullptr, b->listSlot_ = -1;
}

namespace {

// The object whose own area catches clicks: an enabled raycast-target Graphic, or a Button with
// a UIRect and no Graphic of its own.
bool CatchesClicks(const SceneObject& obj) {
    bool hasGraphic = false;
    for (const auto& c : obj.components()) {
        const auto* g = ComponentAs<Graphic>(c.get());
        if (!g || g->IsDestroyRequested()) continue;
        hasGraphic = true;
        if (g->enabled() && g->raycastTarget) return true;
    }
    if (hasGraphic) return false;
    const Button* b = obj.GetComponent<Button>();
    return b && b->enabled() && obj.GetComponent<UIRect>();
}

}  // namespace

Vec2 UIEventSystem::ScreenToCanvas(const Canvas& canvas, Vec2 screen) {
    float s = canvas.scaleFactor();
    return {screen.x / s, (static_cast<float>(Screen::height()) - screen.y) / s};
}

Vec2 UIEventSystem::CanvasToScreen(const Canvas& canvas, Vec2 p) {
    float s = canvas.scaleFactor();
    return {p.x * s, static_cast<float>(Screen::height()) - p.y * s};
}

Component* UIEventSystem::RaycastTarget(Scene& scene, Vec2 screen) {
    // World-space canvases take no clicks. Reused storage: the hit test runs every frame.
    static std::vector<Canvas*> canvases;
    UITree::SortedCanvases(scene, true, canvases);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas& canvas = **it;
        Vec2 p = ScreenToCanvas(canvas, screen);
        // The last element drawn that contains the point is on top.
        SceneObject* top = nullptr;
        UITree::WalkHitTest(canvas, canvas.size(), [&](SceneObject& obj, const Rect& r) {
            if (r.Contains(p) && CatchesClicks(obj)) top = &obj;
        });
        if (!top) continue;
        if (Graphic* g = top->GetComponent<Graphic>()) return g;
        return top->GetComponent<Button>();
    }
    return nullptr;
}

Button* UIEventSystem::ButtonAt(Scene& scene, Vec2 screen) {
    Component* target = RaycastTarget(scene, screen);
    if (!target) return nullptr;
    for (const Transform* t = &target->transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* b = ComponentAs<Button>(c.get());
            if (!b || b->IsDestroyRequested() || !b->enabled()) continue;
            // The nearest button takes the click, or swallows it when it is not interactable.
            return b->interactable && b->isActiveAndEnabled() ? b : nullptr;
        }
        if (t->gameObject().GetComponent<Canvas>()) break;  // buttons above the UI do not count
    }
    return nullptr;
}

bool UIEventSystem::ClickAt(Scene& scene, Vec2 screen) {
    Button* b = ButtonAt(scene, screen);
    return b && b->Click();
}

std::optional<Rect> UIEventSystem::ScreenRect(const UIRect& rect) {
    if (!rect.gameObject().activeInHierarchy()) return std::nullopt;
    const Canvas* canvas = rect.GetComponentInParent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled() || canvas->renderMode == Canvas::RenderMode::WorldSpace)
        return std::nullopt;
    Rect r = rect.CanvasRect();
    float s = canvas->scaleFactor();
    Vec2 topLeft = CanvasToScreen(*canvas, {r.x, r.y + r.height});
    return Rect{topLeft.x, topLeft.y, r.width * s, r.height * s};
}

std::optional<Vec2> UIEventSystem::ScreenCenter(const Button& button) {
    if (!button.gameObject().activeInHierarchy()) return std::nullopt;
    // The button's area: its own rect, or the nearest rect above it.
    const UIRect* rect = nullptr;
    for (const Transform* t = &button.transform(); t && !rect; t = t->parent())
        rect = t->gameObject().GetComponent<UIRect>();
    std::optional<Rect> r;
    if (rect) {
        r = ScreenRect(*rect);
    } else if (const Canvas* c = button.GetComponentInParent<Canvas>();
               c && c->isActiveAndEnabled() && c->renderMode != Canvas::RenderMode::WorldSpace) {
        r = Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    }
    if (!r || r->width <= 0 || r->height <= 0) return std::nullopt;
    return Vec2{r->x + r->width * 0.5f, r->y + r->height * 0.5f};
}

void UIEventSystem::Animate(float) {
    Button* hovered = ButtonAt(scene_, Input::mousePosition());
    if (Button* was = hovered_.Get(); was && was != hovered) was->SetHighlighted(false);
    if (hovered) hovered->SetHighlighted(true);
    hovered_ = hovered;
    // Copied: a click may load a scene or change what the input holds.
    std::vector<Vec2> clicks = Input::clicks();
    for (Vec2 c : clicks)
        if (ClickAt(scene_, c)) ++delivered_;
}

}  // namespace engine
