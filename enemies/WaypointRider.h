// WaypointRider: a stand-alone follower of the children of the object named "Waypoints"; it
// removes its own object after the last one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

class WaypointRider : public engine::Component {
public:
    int _targetWaypoint = 0;
    engine::Ref<engine::Transform> _waypoints;
    float movementSpeed = 0.0f;

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
