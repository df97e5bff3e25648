/*
 * Draws the registered items of the map's own scene as UI icons around a target. Items enter a
 * shared registry through Register, and each LateUpdate walks it, projects world positions to map
 * offsets, and places, hides or pins an icon for each item. Icon objects are cached by item and
 * removed once an update no longer sees their item. Hidden items far off the map are skipped for
 * some frames, as long as the target and range hold steady.
 */
#include "engine/kits/Minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/MinimapItem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

namespace engine {

namespace {
// Live items of every scene; each map draws those of its own scene. Weak handles, so an item
// that vanished without its OnDisable (a scene torn down at once) is simply skipped.
std::vector<Ref<MinimapItem>>& Registry() {
    static std::vector<Ref<MinimapItem>> items;
    return items;
}

const SpriteRef& DefaultDot() {
    static const SpriteRef dot = MakeSprite("MinimapDot", Sprite::Shape::Circle);
    return dot;
}
}  // namespace

void Minimap::Register(MinimapItem* item) {
    // listed_ makes a second Register harmless and lets Unregister return without searching.
    if (!item || item->listed_) return;
    item->listed_ = true;
    auto& items = Registry();
    std::erase_if(items, [](const Ref<MinimapItem>& r) { return !r; });
    items.emplace_back(item);
}

void Minimap::Unregister(MinimapItem* item) {
    if (!item || !item->listed_) return;
    item->listed_ = false;
    std::erase_if(Registry(), [item](const Ref<MinimapItem>& r) { return !r || r.Get() == item; });
}

Vec2 Minimap::HalfSize() const {
    const UIRect* rect = GetComponent<UIRect>();
    // Without a UIRect the map counts as 200 by 200, so its half size is 100 by 100.
    Vec2 size = rect ? rect->sizeDelta : Vec2{200.0f, 200.0f};
    return size * 0.5f;
}

Vec2 Minimap::MapOffset(const Vec3& world) const {
    const Transform* t = target.Get();
    // The range test also guards the division below.
    if (!t || range <= 0.0f) return {};
    const Vec3 d = world - t->position();
    float x = d.x, y = d.z;
    if (rotateWithTarget) {
        Vec3 f = t->forward();
        f.y = 0.0f;
        // A target looking straight up or down has no heading on the ground; the map then stays
        // aligned to the world axes.
        if (f.SqrMagnitude() > kEpsilon) {
            f = f.Normalized();
            const Vec3 r{f.z, 0.0f, -f.x};  // the target's right on the ground
            // Projects onto the target's right and forward. Facing +x, r is (0, 0, -1), so a point
            // 10 ahead on x lands at (0, 10), the top of the map.
            x = Dot(d, r);
            y = Dot(d, f);
        }
    }
    const Vec2 half = HalfSize();
    // The range spans the shorter half side: with a half size of 100 and a range of 50, 10 world
    // units become 20 on the map.
    const float scale = std::min(half.x, half.y) / range;
    return {x * scale, y * scale};
}

bool Minimap::OnMap(Vec2 offset) const {
    const Vec2 half = HalfSize();
    if (round) return offset.Length() <= std::min(half.x, half.y);
    return std::fabs(offset.x) <= half.x && std::fabs(offset.y) <= half.y;
}

Vec2 Minimap::OnRim(Vec2 offset, float iconSize) const {
    const Vec2 half = HalfSize();
    const float inset = iconSize * 0.5f;
    if (round) {
        const float length = offset.Length();
        if (length <= kEpsilon) return offset;
        // Moves the icon in or out to the rim without changing its direction. With a radius of 100
        // and an icon of 20, (300, 400) is scaled by 90 / 500 to (54, 72).
        return offset * (std::max(std::min(half.x, half.y) - inset, 0.0f) / length);
    }
    // The rect's edge where the line from the centre meets it.
    const float hx = std::max(half.x - inset, 0.0f), hy = std::max(half.y - inset, 0.0f);
    float s = -1.0f;  // none yet
    if (std::fabs(offset.x) > kEpsilon) s = hx / std::fabs(offset.x);
    if (std::fabs(offset.y) > kEpsilon) {
        const float t = hy / std::fabs(offset.y);
        // The smaller factor belongs to the edge met first. With hx 100 and hy 50, (200, 50) gives
        // 0.5 and 1, and ends at (100, 25).
        s = s < 0.0f ? t : std::min(s, t);
    }
    return s < 0.0f ? offset : offset * s;
}

SceneObject* Minimap::IconOf(const MinimapItem& item) const {
    auto it = icons_.find(&item);
    // The key is a bare address, which a new item may reuse after the old one is gone; the weak
    // handle tells them apart.
    if (it == icons_.end() || it->second.item.Get() != &item) return nullptr;
    return it->second.object.Get();
}

void Minimap::EnsureLayers() {
    Scene& scene = gameObject().scene();
    if (!iconLayer_) {
        SceneObject* layer = scene.CreateObject("Icons", &transform());
        layer->SetLayer(gameObject().layer());
        UIRect& rect = layer->AddComponent<UIRect>();
        rect.Fill();
        rect.hitTestChildren = false;  // icons take no clicks; a crowd's thousand need no hit test
        iconLayer_ = layer;
    }
    if (!marker_ && centreMarker) {
        // Created after the icon layer so it draws over every icon.
        SceneObject* m = scene.CreateObject("Centre", &transform());
        m->SetLayer(gameObject().layer());
        UIRect& r = m->AddComponent<UIRect>();
        r.sizeDelta = {iconSize * 1.5f, iconSize * 1.5f};
        Image& img = m->AddComponent<Image>();
        img.sprite = centreMarker;
        img.color = centreColor;
        img.raycastTarget = false;
        marker_ = m;
    }
}

Minimap::Icon& Minimap::IconFor(MinimapItem& item) {
    Icon& icon = icons_[&item];
    // True for a fresh entry, for an address now used by another item, and when the icon object
    // was destroyed from outside; the icon is then built anew.
    if (icon.item.Get() != &item || !icon.object) {
        if (SceneObject* stale = icon.object.Get()) SceneObject::Destroy(stale);
        SceneObject* o = gameObject().scene().CreateObject("Icon " + item.name(), &iconLayer_->transform());
        o->SetLayer(gameObject().layer());
        UIRect& rect = o->AddComponent<UIRect>();
        Image& img = o->AddComponent<Image>();
        img.raycastTarget = false;
        icon = {&item, o, &rect, &img, false};
    }
    return icon;
}

void Minimap::LateUpdate() {
    EnsureLayers();
    for (auto& [key, icon] : icons_) icon.seen = false;
    shown_ = 0;
    Scene* own = &gameObject().scene();
    const Transform* centreOf = target.Get();
    const bool haveTarget = centreOf != nullptr;
    const Vec3 centre = haveTarget ? centreOf->position() : Vec3{};
    // Waits hold while the centre moves as the items may; a jump or a change looks at them all.
    const bool steady = haveTarget && centreOf == lastTarget_ && range == lastRange_ &&
                        FlatDistance(centre, lastCentre_) <= kFastestClosing;
    lastTarget_ = centreOf;
    lastCentre_ = centre;
    lastRange_ = range;
    const uint64_t frame = Time::frameCount();
    // The farthest a point on the map is from its centre, in world units.
    const Vec2 half = HalfSize();
    const float shortSide = std::min(half.x, half.y);
    // A rect's corners lie farther out than its short side: with half sides 150 and 100 and a
    // range of 50, reach is about 90.
    const float reach = round || shortSide <= 0.0f ? range : range * half.Length() / shortSide;

    for (const Ref<MinimapItem>& ref : Registry()) {
        MinimapItem* item = ref.Get();
        if (!item || &item->gameObject().scene() != own || item->IsDestroyRequested()) continue;
        Icon& icon = IconFor(*item);
        icon.seen = true;
        // seen is already set, so a waiting icon is not swept away below.
        if (steady && icon.waitUntil > frame) continue;  // hidden, and it cannot have reached the map yet
        icon.waitUntil = 0;
        SceneObject& obj = *icon.object;
        const float size = item->size > 0.0f ? item->size : iconSize;
        const Vec3 at = item->transform().position();
        Vec2 offset = MapOffset(at);
        const bool onMap = OnMap(offset);
        if (!onMap && item->pinToRim) offset = OnRim(offset, size);
        const bool show =
            haveTarget && item->visible() && item->isActiveAndEnabled() && (onMap || item->pinToRim);
        // Switched only on a change, so an icon whose state holds costs no SetActive call.
        if (obj.activeSelf() != show) obj.SetActive(show);
        if (!show && !onMap && !item->pinToRim && haveTarget) {
            const float outside = FlatDistance(at, centre) - reach;
            // An item outside by ten times kFastestClosing waits 10 frames, or kMostWait if that
            // is less. Items hidden while on the map get no wait, so they show as soon as they
            // turn visible.
            if (outside > kFastestClosing)
                icon.waitUntil = frame + std::min(kMostWait, static_cast<uint64_t>(outside / kFastestClosing));
        }
        if (!show) continue;
        ++shown_;
        UIRect& rect = *icon.rect;
        rect.anchoredPosition = offset;
        rect.sizeDelta = {size, size};
        Image& img = *icon.image;
        img.sprite = item->icon ? item->icon : DefaultDot();
        img.color = item->color;
    }

    // Icons whose item is gone or switched off leave the map.
    for (auto it = icons_.begin(); it != icons_.end();) {
        if (!it->second.seen) {
            if (SceneObject* o = it->second.object.Get()) SceneObject::Destroy(o);
            it = icons_.erase(it);
        } else {
            ++it;
        }
    }
    // The marker stands for the target, so it hides when there is none.
    if (SceneObject* m = marker_.Get(); m && m->activeSelf() != haveTarget) m->SetActive(haveTarget);
}

// Only the records are dropped here; the icon objects hang below this map's own transform.
void Minimap::OnDestroy() { icons_.clear(); }

}  // namespace engine
