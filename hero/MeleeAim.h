// MeleeAim: a punch goes where the player means it. When "Fire2" is pressed on foot, the hero
// turns to face the nearest standing enemy within reach before the strike plays, so a thug at
// the hero's shoulder is hit rather than the air in front. Nothing happens while aiming the gun,
// off the ground on a wall, or with no enemy near.
#pragma once

#include "engine/core/Component.h"

namespace game {

class MeleeAim : public engine::Component {
public:
    float Reach = 3.2f;    // metres from the hero
    float Field = 160.0f;  // degrees either side of the hero's facing it looks (behind stays out)

    // The enemy it would turn to now, or null.
    engine::SceneObject* Pick() const;

    void Update() override;
};

}  // namespace game
