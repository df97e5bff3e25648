// The Detour side of NavigationSystem (internal to engine/navigation).
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

#include "engine/navigation/NavigationSystem.h"

namespace engine {

struct NavigationSystem::Impl {
    static constexpr int kMaxPathPolys = 512;
    // How far from the mesh an agent (or a path's start) may be and still be placed on it.
    static constexpr Vec3 kPlaceExtents{1.0f, 2.0f, 1.0f};
    // How far from the mesh a destination may be: it is moved to the nearest mesh point.
    static constexpr Vec3 kTargetExtents{10.0f, 10.0f, 10.0f};

    // The node pools of the two queries: a search toward a target the start cannot reach looks
    // at every polygon it can reach before it gives up, unless its pool runs out first.
    static constexpr int kSearchNodes = 4096;
    static constexpr int kUnreachableNodes = 256;
    // Nearest-polygon queries start with boxes this big and grow them this much a round.
    static constexpr float kFirstReach = 2.0f;
    static constexpr float kReachGrowth = 4.0f;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // For searches toward another island: a small pool ends them near the target's side.
    dtNavMeshQuery* unreachableQuery = nullptr;
    // Per tile, per polygon: its island, the polygons linked to it one way or another (from 1;
    // 0 for none known).
    std::vector<std::vector<uint32_t>> islands;
    // Per tile, per polygon: the box of its corners and detail heights (where its nearest point
    // lies), for the bounds of nearest-polygon queries.
    struct PolyBox {
        float lo[3], hi[3];
    };
    std::vector<std::vector<PolyBox>> polyBoxes;
    int polygons = 0, tiles = 0;
    // Mesh heights sit this far above the surface (see Build).
    float cellHeight = 0.1f;
    // The most any tile lets an agent climb (Detour's favour for polygons under a point).
    float climb = 0.0f;
    dtPolyRef polys[kMaxPathPolys];
    float straight[kMaxPathPolys * 3];

    ~Impl();
    void Reset();
    // Makes the queries and finds the islands of a mesh just made or read; false when Detour
    // cannot make a query.
    bool Ready();
    uint32_t IslandOf(dtPolyRef ref) const;
    dtQueryFilter Filter(int areaMask) const;
    // Nearest polygon to a surface point; `meshPoint` is in mesh heights.
    bool Nearest(const Vec3& point, const Vec3& extents, const dtQueryFilter& filter, dtPolyRef& ref,
                 Vec3& meshPoint) const;
    // Detour's nearest polygon to `pos` (mesh heights) within the half extents, the same answer
    // as one query of the whole box, found in growing boxes.
    dtStatus NearestIn(const float* pos, const Vec3& extents, const dtQueryFilter& filter, dtPolyRef& ref,
                       float* nearest) const;
    // One box of it: dtNavMeshQuery::findNearestPoly's answer (ref 0 when none).
    dtStatus NearestInBox(const float* pos, const float* ext, const dtQueryFilter& filter, dtPolyRef& ref,
                          float* nearest) const;
    struct NearCandidate {
        dtPolyRef ref;
        float bound;  // at most Detour's nearness measure of the polygon
    };
    mutable std::vector<NearCandidate> nearCandidates;
    // Corners (surface heights) from a mesh point on `startRef` toward `target`.
    bool Plan(dtPolyRef startRef, const Vec3& start, const Vec3& target, const dtQueryFilter& filter,
              std::vector<Vec3>& corners, NavMeshPathStatus& status);
    // The path a search would find when the mesh runs unbroken in a straight line from a mesh
    // point on `startRef` to the mesh point a search would head for (nearest `target`): the two
    // corners of that line. False when anything is in the way, or the line ends on another
    // polygon (another level above or below). Far cheaper than a search.
    bool Straight(dtPolyRef startRef, const Vec3& start, const Vec3& target, const dtQueryFilter& filter,
                  std::vector<Vec3>& corners);
};

}  // namespace engine
