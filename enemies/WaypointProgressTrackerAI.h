// WaypointProgressTrackerAI: moves a route target ahead of its enemy along a WaypointCircuitAI;
// the enemy's own movement chases the target.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "enemies/WaypointCircuitAI.h"

namespace game {

class WaypointProgressTrackerAI : public engine::Component {
public:
    enum class ProgressStyle : int32_t { SmoothAlongRoute = 0, PointToPoint = 1 };

    // May be null; Update then leaves the target where it is.
    engine::Ref<WaypointCircuitAI> circuit;
    float lookAheadForTargetOffset = 5.0f;
    float lookAheadForTargetFactor = 0.1f;
    // Despite the name, this pair sets where the target's rotation is read, not how fast anything
    // moves.
    float lookAheadForSpeedOffset = 10.0f;
    float lookAheadForSpeedFactor = 0.2f;
    ProgressStyle progressStyle = ProgressStyle::SmoothAlongRoute;
    // Used by PointToPoint only.
    float pointToPointThreshold = 4.0f;
    WaypointCircuitAI::RoutePoint targetPoint{};
    WaypointCircuitAI::RoutePoint speedPoint{};
    WaypointCircuitAI::RoutePoint progressPoint{};
    // Start creates one if this is empty and keeps one already set.
    engine::Ref<engine::Transform> target;
    // Never wrapped here; the circuit wraps each query to its own length.
    float progressDistance = 0.0f;
    int progressNum = 0;
    engine::Vec3 lastPosition{};
    float speed = 0.0f;

    void Reset();

    void Start() override;
    void Update() override;

private:
    // Needs a circuit; Update checks for one before either call.
    void AdvancePastProgressPoint(float share);
};

}  // namespace game
