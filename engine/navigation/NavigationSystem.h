// NavigationSystem: the scene's navigation mesh (Recast/Detour inside) and its agents.
//
// The mesh is tiled; each tile is rasterised from the triangles of the static boxes that touch
// it, so a city-sized scene builds quickly; and a scene's mesh is baked to the cache folder, so
// the next load of the same scene reads it back (NavMeshCache). Agents move in the animation
// phase of each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Scene.h"

namespace engine {

class NavAgent;

struct NavMeshBuildSettings {
    // Horizontal and vertical voxel size in metres.
    float cellSize = 0.3f;
    float cellHeight = 0.1f;
    // The agent the mesh is made for: walkable surfaces keep this far from walls and need this
    // much headroom; steps up to maxClimb and slopes up to maxSlope degrees are walkable.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    // Tile edge in cells.
    int tileSize = 128;
    // Cells per axis at most; a larger scene uses a coarser cell so the build stays fast.
    int maxCellsPerAxis = 768;
    // Height detail inside polygons, sampled from the voxels. A scene whose walkable surfaces are
    // all planar (box tops, flat ramps) can go without: heights then come from the polygons'
    // corners, exactly, and the build is a fifth faster.
    bool detailMesh = true;
    // Worker threads for the tiles (0: one per core the process may run on, at most 8).
    int buildThreads = 0;
    // A mesh built from the scene is baked to the cache folder and loaded from there while the
    // static boxes and these settings stay the same (NavMeshCache).
    bool useCache = true;
};

// A solid box of static geometry: world centre, half extents along its own axes, rotation.
struct NavBox {
    Vec3 center{};
    Vec3 halfExtents{};
    Quat rotation{};
};

class NavigationSystem final : public SceneSystem {
public:
    explicit NavigationSystem(Scene& scene);
    ~NavigationSystem() override;

    void Animate(float dt) override;

    NavMeshBuildSettings settings;
    // Path searches agents may start in one frame. A SetDestination that needs a search beyond
    // them waits its turn (pathPending), first come first served, so many agents asking at once
    // (a wave that spawned together wandering off together) spread their searches over frames.
    int maxPathSearchesPerFrame = 16;
    // Straight-line tries (a ray across the mesh, a few microseconds each) agents may make in one
    // frame; beyond them a new destination waits its turn in the same line as the searches (a
    // crowd that wandered off together picks new patrol points together).
    int maxStraightTriesPerFrame = 96;
    // Nearest-point lookups for agents' destinations (NavAgent::SetDestinationNear, ten-odd
    // microseconds each) in one frame; beyond them the lookup waits in the same line.
    int maxSamplesPerFrame = 48;

    // Builds from the scene's static colliders now (done automatically on first use).
    void Build();
    // Builds from explicit boxes (tests, benchmarks); the scene's colliders are not read.
    void BuildFromBoxes(const std::vector<NavBox>& boxes);
    // Forgets the mesh; the next query or agent builds it again from the scene.
    void Invalidate() { built_ = false; }
    bool isBuilt() const { return built_; }
    // Polygons in the mesh (0 when nothing walkable was found).
    int polygonCount() const;
    int tileCount() const;
    double lastBuildMilliseconds() const { return lastBuildMs_; }
    // Whether the last Build loaded the mesh from the cache instead of building it.
    bool lastBuildFromCache() const { return lastFromCache_; }
    // Horizontal cell size the last build used (settings.cellSize or coarser for a large scene).
    float builtCellSize() const { return builtCellSize_; }

    bool SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance, int areaMask);
    bool CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path);

    void AddAgent(NavAgent* a);
    void RemoveAgent(NavAgent* a);
    // Agents' path searches since the system was made (statistics for tests and benchmarks).
    uint64_t pathSearches() const { return searches_; }
    // Agents whose path search waits for a later frame.
    size_t waitingSearches() const { return waiting_.size(); }

    struct Impl;
    Impl& impl() { return *impl_; }
    // Builds if needed; false when there is no walkable mesh.
    bool EnsureBuilt();

private:
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    bool LoadBaked(const std::string& key);
    void SaveBaked(const std::string& key);

    bool built_ = false;
    bool lastFromCache_ = false;
    double lastBuildMs_ = 0.0;
    float builtCellSize_ = 0.0f;
    std::vector<NavAgent*> agents_;  // null slots are free
    int freeAgents_ = 0;

    friend class NavAgent;
    // Whether an agent may search (try a straight line) now: none is waiting and this frame's
    // searches (tries) are not used up.
    bool MaySearchNow();
    bool MayTryStraightNow();
    bool MaySampleNow();
    // The mesh point nearest `point` within `maxDistance` as SamplePosition reports it (the point
    // itself when there is none), counted in the frame's lookups.
    Vec3 SampleForAgent(const Vec3& point, float maxDistance, int areaMask);
    void CountSearch() { ++searches_; ++searchesThisFrame_; }
    void CountStraightTry() { ++straightThisFrame_; }
    void StartFrameBudget();
    void Wait(NavAgent* a);
    void ServeWaiting();
    std::vector<NavAgent*> waiting_;  // first come first served
    size_t waitingHead_ = 0;
    uint64_t searchFrame_ = ~0ull;
    int searchesThisFrame_ = 0;
    int straightThisFrame_ = 0;
    int samplesThisFrame_ = 0;
    uint64_t searches_ = 0;
};

}  // namespace engine
