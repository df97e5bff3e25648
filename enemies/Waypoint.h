// Waypoint: marks a waypoint object; its renderer is only for authoring, so it hides at start.
#pragma once

#include "engine/core/Component.h"

namespace game {

class Waypoint : public engine::Component {
public:
    void Start() override;
};

}  // namespace game
