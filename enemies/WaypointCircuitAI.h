// WaypointCircuitAI: a closed route through waypoint transforms, optionally smoothed into a
// uniform Catmull-Rom curve. Positions and cumulative distances are cached once when the route
// is created; a query is a scan of the distance table plus one curve evaluation.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

class WaypointCircuitAI;

struct WaypointList {
    engine::Ref<WaypointCircuitAI> circuit;
    std::vector<engine::Ref<engine::Transform>> items;  // in route order
};

class WaypointCircuitAI : public engine::Component {
public:
    struct RoutePoint {
        engine::Vec3 position{};
        engine::Vec3 direction{};
    };

    WaypointList waypointList;
    // Set by the scene: off gives straight segments.
    bool smoothRoute = true;
    float editorVisualisationSubsteps = 100.0f;
    float Length = 0.0f;  // loop length, filled on first use

    const std::vector<engine::Ref<engine::Transform>>& Waypoints() const { return waypointList.items; }
    RoutePoint GetRoutePoint(float dist);
    engine::Vec3 GetRoutePosition(float dist);
    static engine::Vec3 CatmullRom(const engine::Vec3& p0, const engine::Vec3& p1, const engine::Vec3& p2,
                                   const engine::Vec3& p3, float i);
    void CachePositionsAndDistances();

    void Awake() override;

private:
    int numPoints = 0;
    std::vector<engine::Vec3> points;  // one more than the waypoints: the last repeats the first
    std::vector<float> distances;     // the last entry is the full loop
    int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
    float i = 0.0f;
    engine::Vec3 P0{}, P1{}, P2{}, P3{};
    bool warned_ = false;
};

}  // namespace game
