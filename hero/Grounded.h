// On a landing surface: a body that touches it plays its landing blast and gets the animator
// trigger "Ground".
#pragma once

#include "engine/core/Component.h"

namespace game {

class Grounded : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
