// Turns the hero's wall-walking orientation (`WalkOnWall::ro`) to the face of the walk-up wall
// that the wall probe points at, so every face of such a wall can be walked: the hero's up along
// the face's normal, its forward up the wall. It sits on the hero before `WalkOnWall`, so its
// Update runs first and the orientation is ready in the frame the probe catches the wall.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "hero/WalkOnWall.h"

namespace game {

class WallFaceOrientation : public engine::Component {
public:
    engine::Ref<WalkOnWall> walk;

    void Update() override;
};

}  // namespace game
