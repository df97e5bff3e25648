// Minimap: a top-down map on the HUD. Sits on a UI element (a UIRect under a canvas, usually
// with a round Image as its face) and draws every active, shown MinimapItem of its scene as an
// icon placed relative to the followed target. With `rotateWithTarget` the target's heading
// points up and the map turns around it; otherwise north (+Z) is up.
//
// The map's size is its UIRect's sizeDelta; `range` world units fit between its centre and its
// nearest edge. Items farther away are not drawn, except those pinned to the rim, which wait on
// it in their direction.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIRect.h"

namespace engine {

class MinimapItem;
class SceneObject;

class Minimap : public Component {
public:
    Ref<Transform> target;
    float range = 80.0f;
    bool rotateWithTarget = true;
    // Circular face: items outside the circle are not drawn (else outside the rect).
    bool round = true;
    // Default icon size, reference pixels.
    float iconSize = 12.0f;
    // Marker drawn at the centre, over the icons, for the followed target; none when unset.
    SpriteRef centreMarker;
    Color centreColor = Color::White();

    // The object the map is centred on; null shows nothing.
    void SetTarget(Transform* t) { target = t; }
    void SetTarget(Transform& t) { target = &t; }
    Transform* followed() const { return target.Get(); }

    // Where a world point falls on the map: reference pixels right and up from its centre.
    Vec2 MapOffset(const Vec3& world) const;
    bool OnMap(Vec2 offset) const;
    // The point of the map's rim (less half an icon of `iconSize`) in the direction of `offset`.
    Vec2 OnRim(Vec2 offset, float iconSize) const;
    // Half the map's size in reference pixels.
    Vec2 HalfSize() const;
    // The icon object of an item, once the map has drawn the item at least once; null otherwise.
    SceneObject* IconOf(const MinimapItem& item) const;
    // Icons drawn in the last update.
    int ShownIconCount() const { return shown_; }

    void LateUpdate() override;
    void OnDestroy() override;

    // Items announce themselves while enabled on an active object.
    static void Register(MinimapItem* item);
    static void Unregister(MinimapItem* item);

private:
    struct Icon {
        Ref<MinimapItem> item;
        Ref<SceneObject> object;
        Ref<UIRect> rect;  // the icon object's own, kept so a frame finds them without a search
        Ref<Image> image;
        bool seen = false;
        // Far off the map at the last look: not looked at again before this frame.
        uint64_t waitUntil = 0;
    };
    // Frames an item far off the map waits before it is looked at again, and how fast (metres a
    // frame) an item and the map's centre may close on each other meanwhile; a centre that jumps
    // further, another target or another range looks at every item again.
    static constexpr uint64_t kMostWait = 8;
    static constexpr float kFastestClosing = 1.5f;
    void EnsureLayers();
    Icon& IconFor(MinimapItem& item);

    Ref<SceneObject> iconLayer_;
    Ref<SceneObject> marker_;
    std::unordered_map<const MinimapItem*, Icon> icons_;
    int shown_ = 0;
    const Transform* lastTarget_ = nullptr;
    Vec3 lastCentre_{};
    float lastRange_ = 0.0f;
};

}  // namespace engine
