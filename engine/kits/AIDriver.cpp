/*
 * Steers a Vehicle along waypoints by feeding it throttle, steering and brake each physics step.
 * FixedUpdate first settles which waypoint is current, then derives steering from the heading
 * error and throttle from the speed error.
 */
#include "engine/kits/AIDriver.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/kits/Vehicle.h"

namespace engine {

namespace {
// Throttle band around the wanted speed (km/h): above it the driver brakes, below it pushes.
constexpr float kSpeedBand = 4.0f;

// Height is dropped so slopes affect neither the distance to a waypoint nor the angle to it.
Vec3 Flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }
}  // namespace

void AIDriver::SetWaypoint(int index) {
    int n = static_cast<int>(waypoints.size());
    // Wraps either way: with 4 waypoints, -1 becomes 3 and 5 becomes 1.
    current_ = n > 0 ? ((index % n) + n) % n : 0;
    finished_ = false;
}

void AIDriver::FixedUpdate() {
    if (!vehicle_) vehicle_ = GetComponent<Vehicle>();
    Vehicle* v = vehicle_.Get();
    if (!v) return;
    const int n = static_cast<int>(waypoints.size());
    if (isStopped || finished_ || n == 0) {
        v->SetInput(0.0f, 0.0f, 1.0f);
        return;
    }
    // The waypoint list is public and may have shrunk since the last step.
    if (current_ >= n) current_ = 0;

    const Transform& tr = transform();
    const Vec3 position = tr.position();
    if (Flat(waypoints[current_] - position).Magnitude() < reachDistance) {
        if (current_ + 1 < n) {
            ++current_;
        } else if (loop) {
            current_ = 0;
            ++laps_;
        } else {
            finished_ = true;
            v->SetInput(0.0f, 0.0f, 1.0f);
            return;
        }
    }

    const Vec3 toTarget = Flat(waypoints[current_] - position);
    const Vec3 heading = Flat(tr.forward());
    // A vector of almost no length has no direction, so the car then steers straight.
    const float error = toTarget.SqrMagnitude() > kEpsilon && heading.SqrMagnitude() > kEpsilon
                            ? SignedAngle(heading, toTarget, Vec3::Up())
                            : 0.0f;
    const float lock = v->maxSteerAngle > 0.0f ? v->maxSteerAngle : 1.0f;
    // With a gain of 1.5 and a lock of 30 degrees, an error of 10 gives 0.5, and 20 or more gives
    // full steering.
    const float steer = math::Clamp(error * steerGain / lock, -1.0f, 1.0f);

    const float wanted = std::fabs(error) > cornerAngle ? cornerSpeedKmh : cruiseSpeedKmh;
    const float speed = v->forwardSpeedKmh();
    float throttle = 0.0f;
    // For a wanted 40 km/h: full throttle below 36, gentle from 36, coasting from 40 to 44, and
    // -0.6 above 44.
    if (speed < wanted - kSpeedBand) throttle = 1.0f;
    else if (speed < wanted) throttle = 0.4f;
    else if (speed > wanted + kSpeedBand) throttle = -0.6f;
    v->SetInput(throttle, steer, 0.0f);
}

}  // namespace engine
