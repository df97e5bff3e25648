// AIDriver: drives the Vehicle on its object along a route of waypoints (traffic). Its presence
// marks a car as driven by the computer rather than by the player.
//
// Each physics step it steers toward the current waypoint, holds the cruise speed on straights
// and the corner speed where the next turn is sharp, and takes the next waypoint once within
// `reachDistance` (on the ground plane). A looped route starts over at the first waypoint; an open
// one ends with the car braking to a stop at the last.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/kits/Vehicle.h"

namespace engine {

class AIDriver : public Component {
public:
    // World positions, in driving order.
    std::vector<Vec3> waypoints;
    bool loop = true;
    float cruiseSpeedKmh = 40.0f;
    float cornerSpeedKmh = 18.0f;
    // A heading error above this many degrees counts as a corner.
    float cornerAngle = 35.0f;
    float reachDistance = 5.0f;
    // Steering per degree of heading error, relative to the vehicle's steering lock.
    float steerGain = 1.5f;
    // Stops the car where it is (brakes held) while set.
    bool isStopped = false;

    int currentWaypoint() const { return current_; }
    // Times the route has been driven round (looped routes).
    int laps() const { return laps_; }
    // The route has ended (open routes only).
    bool finished() const { return finished_; }
    // Starts over at waypoint `index`.
    void SetWaypoint(int index);

    void FixedUpdate() override;

private:
    Ref<Vehicle> vehicle_;
    int current_ = 0;
    int laps_ = 0;
    bool finished_ = false;
};

}  // namespace engine
