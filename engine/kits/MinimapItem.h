// MinimapItem: marks a scene object that the minimap draws as an icon. Hide() takes the icon off
// the map (a dead enemy, a wrecked car) without touching the object; Show() brings it back.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace engine {

class MinimapItem : public Component {
public:
    SpriteRef icon;  // a dot when unset
    Color color = Color::White();
    // Icon size in reference pixels; 0 takes the minimap's default.
    float size = 0.0f;
    // Drawn above other icons (the player, objectives).
    int order = 0;
    // Beyond the map's reach the icon waits on its rim, in the item's direction, instead of
    // leaving the map: the way to an objective however far it is.
    bool pinToRim = false;

    void Hide() { hidden_ = true; }
    void Show() { hidden_ = false; }
    bool visible() const { return !hidden_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    GS_METHODS();

private:
    friend class Minimap;
    bool hidden_ = false;
    bool listed_ = false;
};

}  // namespace engine
