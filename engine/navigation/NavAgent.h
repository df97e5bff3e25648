// NavAgent: moves its object along paths on the navigation mesh.
//
// SetDestination plans a path at once, unless the frame's path searches or straight-line tries
// are used up (see NavigationSystem::maxPathSearchesPerFrame): then the plan waits its turn
// (pathPending) while the agent goes on along its old path, and is made in a later frame's
// animation phase. Each frame (animation phase) the agent accelerates along its path, turns
// toward its motion, stays on the mesh surface and stops within stoppingDistance of the end.
// Moving the transform from game code places the agent there (snapped to the mesh).
// An agent that is not near the mesh logs one warning and stays put; it joins the mesh when it
// is moved near it. There is no avoidance between agents.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

class NavigationSystem;

class NavAgent : public Component {
public:
    // Top speed in m/s, turn rate in degrees/s, acceleration in m/s².
    float speed = 3.5f;
    float angularSpeed = 120.0f;
    float acceleration = 8.0f;
    // The agent stops when the remaining distance falls to this.
    float stoppingDistance = 0.0f;
    // Slow down before the end of the path instead of overshooting.
    bool autoBraking = true;
    // Halts the agent (it brakes to a stop) while keeping its path.
    bool isStopped = false;
    float radius = 0.5f;
    float height = 2.0f;
    // Height of the object's pivot above the mesh surface.
    float baseOffset = 0.0f;
    // Areas the agent may walk on (bit n = area n).
    int areaMask = NavMesh::kAllAreas;
    bool updatePosition = true;
    bool updateRotation = true;

    ~NavAgent() override;

    // Plans a path to the point on the mesh nearest `target`. False when no path can be made
    // (then the agent keeps what it was doing). True also when the search waits its turn; if it
    // fails then, the agent keeps what it was doing.
    bool SetDestination(const Vec3& target);
    // SetDestination(the mesh point nearest `around` within `maxDistance` in the areas of
    // `sampleMask`, as NavMesh::SamplePosition reports it: `around` itself when there is none).
    // When many agents ask in one frame the lookup waits its turn too (pathPending), so a crowd
    // picking patrol points together spreads them over frames.
    bool SetDestinationNear(const Vec3& around, float maxDistance, int sampleMask);
    Vec3 destination() const { return destination_; }
    // Along-path distance to the end; 0 without a path.
    float remainingDistance() const;
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(const Vec3& v) { velocity_ = v; }
    bool hasPath() const { return hasPath_; }
    // A search for the last destination waits for a later frame.
    bool pathPending() const { return pathPending_; }
    NavMeshPathStatus pathStatus() const { return pathStatus_; }
    bool isOnNavMesh() const;
    // The corner the agent is heading for.
    Vec3 steeringTarget() const;
    const std::vector<Vec3>& pathCorners() const { return corners_; }
    // Drops the path; the agent brakes to a stop.
    void ResetPath();
    // Places the agent at the mesh point nearest `position`; false when none is near.
    bool Warp(const Vec3& position);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    void Step(NavigationSystem& nav, float dt);
    bool Place(NavigationSystem& nav, const Vec3& position);
    // Places the agent again where it was moved; false (with a warning, once) off the mesh.
    bool PlaceIfMoved(NavigationSystem& nav);
    // The Detour search toward `target`; false (the old path kept) when none can be made.
    bool Search(NavigationSystem& nav, const Vec3& target);
    // A target in a straight line across the mesh, near enough, takes that line as its path
    // without a search (nor a turn in the frame's budget of searches).
    bool GoStraight(NavigationSystem& nav, const Vec3& target);
    // Queues `target` for a later frame's turn; true.
    bool WaitTurn(NavigationSystem& nav, const Vec3& target);
    // The straight try or search that waited its turn.
    void SearchPending(NavigationSystem& nav);
    // Takes the corners just planned (in planned_) for `target` as the path.
    void TakePlan(const Vec3& target, NavMeshPathStatus status);

    static constexpr size_t kReservedCorners = 32;
    // A destination that crept less than this since the last plan, within kReplanInterval of it,
    // keeps the planned corners and only moves the last one (a chased target moves every frame;
    // a Detour search each time is most of a crowd's cost).
    static constexpr float kReplanDistance = 1.0f;
    static constexpr float kReplanInterval = 0.25f;
    // Both grow with the target's distance beyond kNearPlan, up to kFarPlanFactor times: far
    // away the route changes little between plans, and its end follows the target anyway.
    static constexpr float kNearPlan = 10.0f;
    static constexpr float kFarPlanFactor = 4.0f;
    // How far a straight line is tried before a search.
    static constexpr float kStraightReach = 30.0f;

    NavigationSystem* system_ = nullptr;
    int registryIndex_ = -1;
    uint32_t polyRef_ = 0;  // polygon under the agent; 0 when off the mesh
    Vec3 meshPosition_{};   // position on the mesh surface
    Vec3 velocity_{};
    Vec3 destination_{};
    Vec3 plannedTarget_{};    // the target of the last Detour search
    double plannedAt_ = -1e9;  // game time of that search
    std::vector<Vec3> corners_;
    std::vector<Vec3> planned_;  // a new path's corners, swapped with corners_ when it is made
    size_t corner_ = 0;
    bool hasPath_ = false;
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
    uint32_t syncedVersion_ = 0xffffffffu;
    bool warned_ = false;
    bool placed_ = false;
    bool pathPending_ = false;
    bool waiting_ = false;  // in the system's queue
    Vec3 pendingTarget_{};
    // The pending target is to be looked up on the mesh first (SetDestinationNear).
    bool pendingSample_ = false;
    float pendingReach_ = 0.0f;
    int pendingMask_ = NavMesh::kAllAreas;
};

}  // namespace engine
