// WaypointManager: collects every Waypoint of the scene when it starts (nothing reads the list).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "enemies/Waypoint.h"

namespace game {

class WaypointManager : public engine::Component {
public:
    std::vector<engine::Ref<Waypoint>> Waypoints;

    void Start() override;
};

}  // namespace game
