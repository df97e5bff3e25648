// NavMesh: queries on the active scene's navigation mesh.
//
// The mesh is built from the scene's static colliders (solid BoxColliders on objects marked
// static) in the scene's first frame, or earlier when a query needs it; call Rebuild after
// adding, removing or moving static geometry later. Heights returned are those of the walkable
// surface.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class NavigationSystem;

// Result of SamplePosition.
struct NavMeshHit {
    // The nearest point on the mesh; on a miss, the point that was asked about.
    Vec3 position{};
    Vec3 normal{0, 1, 0};
    // Distance from the query point; infinite on a miss.
    float distance = 0.0f;
    // Area mask of the polygon found (bit n = area n).
    int mask = 0;
    bool hit = false;
};

enum class NavMeshPathStatus : int32_t { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshPath {
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

class NavMesh {
public:
    static constexpr int kAllAreas = -1;
    static constexpr int kWalkableArea = 0;

    // Nearest point on the mesh within `maxDistance` of `sourcePosition`, on the areas of
    // `areaMask` (-1: all).
    static bool SamplePosition(const Vec3& sourcePosition, NavMeshHit& hit, float maxDistance,
                               int areaMask = kAllAreas);
    // Path over the mesh; a partial path ends at the reachable point nearest to `target`.
    static bool CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path);
    // Builds the active scene's mesh again from its static colliders.
    static void Rebuild();
    // The active scene's navigation (built on first use); null without an active scene.
    static NavigationSystem* System();
};

}  // namespace engine
