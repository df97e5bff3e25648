// HeroBodyCues: what the hero's body shows that no game component asks its animator for. It
// flinches at every hit its health takes ("Hit"), falls when the health bar empties ("Dead"),
// and walks its wall walk while WalkOnWall holds it to a wall ("WallWalk"). It only watches:
// health, damage and the wall walk work as they did without it.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "hero/WalkOnWall.h"

namespace content {

class HeroBodyCues : public engine::Component {
public:
    engine::Ref<engine::Animator> Anim;     // found on the object at creation
    engine::Ref<game::WalkOnWall> Wall;     // likewise; none: no wall walk

    void Awake() override;
    // Back from the car: what the health lost meanwhile is not a hit now.
    void OnEnable() override;
    void Update() override;

private:
    float health_ = 0.0f;
    bool known_ = false;
};

}  // namespace content
