/*
 * Turns a distance along a closed loop into a position and a direction. CachePositionsAndDistances
 * stores each waypoint's position and running distance; GetRoutePosition wraps the query into the
 * loop, finds its segment and interpolates there. Queries leave their indices and factor in
 * members, so they are not const, and a waypoint moved later is not noticed until the cache is
 * rebuilt.
 */
#include "enemies/WaypointCircuitAI.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

using namespace engine;

void WaypointCircuitAI::Awake() {
    waypointList.circuit = this;
    if (Waypoints().size() > 1) CachePositionsAndDistances();
    numPoints = static_cast<int>(Waypoints().size());
}

void WaypointCircuitAI::CachePositionsAndDistances() {
    const auto& wp = Waypoints();
    const size_t n = wp.size();
    points.assign(n + 1, Vec3::Zero());
    distances.assign(n + 1, 0.0f);
    numPoints = static_cast<int>(n);
    if (n == 0) return;
    float total = 0.0f;
    // The extra pass closes the loop: a square with sides of 10 gives distances 0, 10, 20, 30, 40,
    // and points[4] repeats points[0].
    for (size_t k = 0; k <= n; ++k) {
        Transform* a = wp[k % n].Get();
        Transform* b = wp[(k + 1) % n].Get();
        if (a && b) {
            points[k] = a->position();
            distances[k] = total;
            total += Distance(a->position(), b->position());
        }
    }
}

Vec3 WaypointCircuitAI::GetRoutePosition(float dist) {
    if (points.empty() && Waypoints().size() > 1) CachePositionsAndDistances();
    if (points.empty() || numPoints < 2) {
        if (!warned_) {
            Log::Error("Route " + name() + " needs at least two waypoints");
            warned_ = true;
        }
        return Waypoints().size() == 1 && Waypoints()[0] ? Waypoints()[0]->position() : transform().position();
    }
    if (Length == 0.0f) Length = distances.back();
    // Waypoints that all coincide give a loop of no length, which cannot be wrapped into.
    if (Length <= 0.0f) return points[0];
    dist = math::Repeat(dist, Length);

    int point = 0;
    while (point < numPoints && distances[point] < dist) ++point;

    // On that square, dist 25 stops the scan at 3, so p1n is 2 and i is 0.5. At dist 0 the scan
    // stops at 0, p1n wraps to 3 and i is 1, which is the first waypoint.
    p1n = (point - 1 + numPoints) % numPoints;
    p2n = point;
    i = math::InverseLerp(distances[p1n], distances[p2n], dist);
    if (smoothRoute) {
        p0n = (point - 2 + numPoints) % numPoints;
        p3n = (point + 1) % numPoints;
        // p2n may be the closing entry, whose distance was needed for i; only now may it wrap to
        // 0.
        p2n = p2n % numPoints;
        P0 = points[p0n];
        P1 = points[p1n];
        P2 = points[p2n];
        P3 = points[p3n];
        return CatmullRom(P0, P1, P2, P3, i);
    }
    return Lerp(points[p1n], points[p2n], i);
}

Vec3 WaypointCircuitAI::CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    // The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape it.
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (t * t) +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * (t * t * t));
}

WaypointCircuitAI::RoutePoint WaypointCircuitAI::GetRoutePoint(float dist) {
    Vec3 p1 = GetRoutePosition(dist);
    Vec3 p2 = GetRoutePosition(dist + 0.1f);
    return {p1, (p2 - p1).Normalized()};
}

}  // namespace game
