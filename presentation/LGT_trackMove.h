// Scrolls a renderer's texture (a vehicle's track) while the animator of its hierarchy plays one
// of the movement states.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Renderer;
}  // namespace engine

namespace game {

class LGT_trackMove : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;  // on the root of the hierarchy, found at start
    float scrollSpeed = 30.0f;
    engine::Ref<engine::Renderer> rend;  // on the own object, found at start
    float offset = 0.0f;                 // accumulated; textures repeat, so it may grow freely

    // scrollSpeed is in thousandths of the texture per frame.
    static constexpr float kSpeedDivisor = 1000.0f;

    void Start() override;
    void Update() override;
};

}  // namespace game
