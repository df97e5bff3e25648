/*
 * Turns a scene's static boxes into a tiled Detour navigation mesh, answers nearest-point and path
 * queries on it, and steps the agents that use it. A build gathers the boxes, looks for a baked
 * mesh under their key, and otherwise runs Recast on the tiles in a few threads. Both ways end in
 * Impl::Ready, which makes the queries, islands and polygon boxes that lookups read, so it must
 * follow the last tile added. Points are raised by one cell height on the way into the mesh and
 * lowered again on the way out. Agents short of budget wait in a queue that each Animate serves
 * before it steps the agents.
 */
#include "engine/navigation/NavigationSystem.h"

#include <DetourNavMesh.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavigationImpl.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

namespace {

// Triangle soup of all static boxes, with each box's bounds for picking the ones of a tile.
struct Geometry {
    std::vector<float> verts;  // x, y, z per vertex
    // Six faces in kFaces order, two triangles each: face k of box b starts at index b * 36 + k *
    // 6. BuildTile cuts an underside out by that arithmetic, so the layout must not change alone.
    std::vector<int> tris;     // 12 per box
    // These lists, downFace and resting run parallel to `boxes`: one entry per box, in the same
    // order.
    std::vector<Vec3> boxMin, boxMax;
    std::vector<NavBox> boxes;
    std::vector<int> downFace;  // the face (0..5) looking straight down, or -1
    std::vector<bool> resting;  // the underside lies on another box's top (or nothing is below)
    // Bounds of all the boxes together; they set the mesh's origin and the number of tiles.
    Vec3 min{}, max{};
};

// Upright with its sides along the world's axes: its bounds are the box itself.
bool SquareToWorld(const NavBox& b) {
    // Absolute values let quarter turns and upside-down boxes through: a yaw of 90 degrees puts
    // the side along z and passes, while one of 45 degrees gives about 0.707 on both axes and
    // fails. The tolerance of 1e-5 on a cosine is a tilt of about a quarter of a degree.
    const Vec3 up = b.rotation * Vec3::Up(), side = b.rotation * Vec3::Right();
    return std::fabs(std::fabs(up.y) - 1.0f) < 1e-5f && (std::fabs(side.x) > 1.0f - 1e-5f || std::fabs(side.z) > 1.0f - 1e-5f);
}

// Expects at least one box: with none, the bounds would keep their inverted starting values. The
// first pass makes triangles and bounds, the second finds undersides to leave out, which needs the
// bounds of all boxes.
Geometry MakeGeometry(const std::vector<NavBox>& boxes) {
    Geometry g;
    g.verts.reserve(boxes.size() * 24);
    g.tris.reserve(boxes.size() * 36);
    g.boxes.reserve(boxes.size());
    g.downFace.reserve(boxes.size());
    g.min = {1e30f, 1e30f, 1e30f};
    g.max = {-1e30f, -1e30f, -1e30f};
    // Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
    static const int kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const NavBox& b : boxes) {
        // Indices count vertices over the whole scene, eight to a box, so the third box starts at
        // 16.
        int base = static_cast<int>(g.verts.size() / 3);
        Vec3 corners[8];
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (int i = 0; i < 8; ++i) {
            // Corner 5 is binary 101, so it takes +x, -y and +z.
            Vec3 local{(i & 1) ? b.halfExtents.x : -b.halfExtents.x, (i & 2) ? b.halfExtents.y : -b.halfExtents.y,
                       (i & 4) ? b.halfExtents.z : -b.halfExtents.z};
            Vec3 p = b.center + b.rotation * local;
            corners[i] = p;
            g.verts.insert(g.verts.end(), {p.x, p.y, p.z});
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        int down = -1;
        for (int k = 0; k < 6; ++k) {
            const auto& f = kFaces[k];
            int a = f[0], bb = f[1], c = f[2], d = f[3];
            // Recast reads the normal as (v1 - v0) x (v2 - v0); it must face out of the box.
            Vec3 n = Cross(corners[bb] - corners[a], corners[c] - corners[a]);
            // Corners a and c are opposite each other in the face, so their mean is its centre and
            // `out` runs from the box's centre to it.
            Vec3 out = (corners[a] + corners[c]) * 0.5f - b.center;
            // Swapping the two other corners reverses both triangles at once. The winding matters
            // because rcMarkWalkableTriangles takes a face for floor by its normal: a top wound
            // the wrong way would not be walkable.
            if (Dot(n, out) < 0) std::swap(bb, d);
            g.tris.insert(g.tris.end(), {base + a, base + bb, base + c, base + a, base + c, base + d});
            // Within about 0.8 degrees of straight down. A box tilted further keeps -1 and so all
            // twelve of its triangles.
            if (out.Normalized().y < -0.9999f) down = k;
        }
        g.downFace.push_back(down);
        g.boxMin.push_back(lo);
        g.boxMax.push_back(hi);
        g.boxes.push_back(b);
        g.min = {std::min(g.min.x, lo.x), std::min(g.min.y, lo.y), std::min(g.min.z, lo.z)};
        g.max = {std::max(g.max.x, hi.x), std::max(g.max.y, hi.y), std::max(g.max.z, hi.z)};
    }
    // An underside adds nothing when nothing lies below it (the lowest box), or when it lies on
    // the top of a box square to the world that covers it (a building on the street slab): its
    // spans are that top's own. Only such faces are left out, so the mesh is the same.
    constexpr float kOnTop = 1e-4f;
    g.resting.assign(boxes.size(), false);
    for (size_t b = 0; b < boxes.size(); ++b) {
        if (g.downFace[b] < 0) continue;
        // g.min.y is the least of these very values, so at least one box meets it exactly and no
        // tolerance is needed.
        if (g.boxMin[b].y <= g.min.y) {
            g.resting[b] = true;
            continue;
        }
        // Compares each box with the others until one covers it, so the work grows with the square
        // of the number of boxes.
        for (size_t a = 0; a < boxes.size() && !g.resting[b]; ++a) {
            if (a == b || g.downFace[a] < 0) continue;  // an upright box has a top square to the world
            // One box alone has to cover the whole underside: a building across the seam of two
            // slabs keeps its bottom face. The cheap comparisons come first, and SquareToWorld
            // runs just for the pairs that pass them.
            g.resting[b] = std::fabs(g.boxMax[a].y - g.boxMin[b].y) <= kOnTop && g.boxMin[a].x <= g.boxMin[b].x &&
                           g.boxMax[a].x >= g.boxMax[b].x && g.boxMin[a].z <= g.boxMin[b].z &&
                           g.boxMax[a].z >= g.boxMax[b].z && SquareToWorld(boxes[a]);
        }
    }
    return g;
}

// `data` is a block allocated by Detour. It belongs to whoever holds the result until addTile
// takes it over, and must go to dtFree if addTile refuses it.
struct TileResult {
    unsigned char* data = nullptr;
    int size = 0;
    int x = 0, z = 0;
};

// The settings after limits and rounding, worked out once and only read by the workers. The
// walkable values are in cells, for Recast; the agent values are the same sizes in world units,
// for Detour.
struct BuildConfig {
    float cs, ch;
    int tileSize, borderSize;
    int walkableHeight, walkableClimb, walkableRadius;
    float slope;
    float agentHeight, agentRadius, agentClimb;
    float originX, originY, originZ;
    float topY;
    bool detailMesh;
};

// Marks walkable surfaces of one column between span heights `bottom` and `top` (the box's
// own top, within a climb of `top`, stays).
void SolidifyColumn(rcSpan* column, int bottom, int top, int walkableClimb) {
    if (!column || !column->next) return;  // one span: nothing can lie inside a box
    // Recast links a column's spans from the bottom up, which is why the first surface that is too
    // high can end the loop.
    for (rcSpan* sp = column; sp; sp = sp->next) {
        const int surface = static_cast<int>(sp->smax);
        // With bottom 1, top 100 and a climb of 4, surfaces from 1 to 96 are marked and 97 upward
        // stay. A box with fewer cells between bottom and top than the climb marks nothing.
        if (surface > top - walkableClimb) break;  // the box's own top, and all above it
        // A surface under `bottom` is ground beneath a raised box and stays walkable here; the
        // headroom filter in BuildTile judges it later.
        if (surface >= bottom && sp->area != RC_NULL_AREA) sp->area = RC_NULL_AREA;
    }
}

// Boxes are solid. Their rasterised faces alone leave them hollow, and the ground inside a
// building would read as open floor with the building's height above it: walkable, but walled
// in. So in every column whose centre lies inside box `b`, walkable surfaces within the box (all
// but its own top) are marked not walkable. (The same as filling the box for everything the
// mesh reads, and far cheaper than adding spans.)
void SolidifyBox(rcHeightfield& hf, const NavBox& b, const Vec3& lo, const Vec3& hi, int walkableClimb) {
    const float cs = hf.cs, ch = hf.ch;
    // Heights in span units, rounded outward as the rasteriser rounds.
    auto bottomOf = [&](float y) { return static_cast<int>(std::floor((y - hf.bmin[1]) / ch)); };
    // With the field's floor at -0.1 and cells 0.1 high, a height of 0.25 lies 3.5 cells up:
    // bottomOf gives 3 and topOf gives 4.
    auto topOf = [&](float y) { return static_cast<int>(std::ceil((y - hf.bmin[1]) / ch)); };
    const Quat inv = b.rotation.Inverse();
    const Vec3 up = inv * Vec3::Up();  // the column's direction in the box's frame
    if (SquareToWorld(b)) {
        // Square to the world (most of a city): the columns whose centres lie in its bounds.
        const int x0 = std::max(0, static_cast<int>(std::ceil((lo.x - hf.bmin[0]) / cs - 0.5f)));
        // Column x has its centre at (x + 0.5) * cs, hence the half taken off. With cs 0.3, bounds
        // from 1.0 to 2.0 give columns 3 to 6, whose centres run from 1.05 to 1.95. A box outside
        // the field leaves x0 above x1, and the loops do nothing.
        const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi.x - hf.bmin[0]) / cs - 0.5f)));
        const int z0 = std::max(0, static_cast<int>(std::ceil((lo.z - hf.bmin[2]) / cs - 0.5f)));
        const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi.z - hf.bmin[2]) / cs - 0.5f)));
        const int bottom = bottomOf(lo.y), top = topOf(hi.y);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) SolidifyColumn(hf.spans[x + z * hf.width], bottom, top, walkableClimb);
        return;
    }
    // The bounds of a tilted box reach past the box itself, so this range is only a first pick and
    // each column is tested on its own below.
    const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi.x - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi.z - hf.bmin[2]) / cs)));
    const float half[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    const float da[3] = {up.x, up.y, up.z};
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            rcSpan* column = hf.spans[x + z * hf.width];
            // SolidifyColumn would return at once for these columns; leaving here spares the slab
            // test.
            if (!column || !column->next) continue;
            // Where the vertical line through the cell's centre is inside the box (slab test).
            const Vec3 o = inv * (Vec3{hf.bmin[0] + (x + 0.5f) * cs, 0.0f, hf.bmin[2] + (z + 0.5f) * cs} - b.center);
            const float oa[3] = {o.x, o.y, o.z};
            // The line starts at world height 0 and its direction has length one, so t along it is
            // a world height and can go straight into bottomOf and topOf.
            float t0 = -1e30f, t1 = 1e30f;
            for (int k = 0; k < 3 && t0 <= t1; ++k) {
                if (std::fabs(da[k]) < 1e-6f) {
                    // The line runs parallel to this pair of sides. Outside them it can never
                    // enter the box, and a t0 above t1 says so and ends the loop; between them the
                    // pair sets no limit.
                    if (std::fabs(oa[k]) > half[k]) t0 = 1e30f;
                    continue;
                }
                float a = (-half[k] - oa[k]) / da[k], c = (half[k] - oa[k]) / da[k];
                // A negative direction meets the far side first, so the two are put in order
                // before they narrow the interval.
                if (a > c) std::swap(a, c);
                t0 = std::max(t0, a);
                t1 = std::min(t1, c);
            }
            // A direction of length one has a component of at least 0.57, so some pair of sides
            // has bounded t0 and t1 when this is reached.
            if (t0 <= t1) SolidifyColumn(column, bottomOf(t0), topOf(t1), walkableClimb);
        }
}

// Builds one tile; nullptr data when it has nothing walkable. Runs on worker threads.
TileResult BuildTile(const Geometry& g, const BuildConfig& c, int tx, int tz, std::vector<int>& tris,
                     std::vector<unsigned char>& areas) {
    // `tris` and `areas` are scratch space lent by the worker, so their memory serves one tile
    // after another. A step that fails returns null data, the same as an empty tile, and the mesh
    // then simply has no tile there.
    TileResult result;
    result.x = tx;
    result.z = tz;
    const float tileWorld = c.tileSize * c.cs;
    float bmin[3] = {c.originX + tx * tileWorld, c.originY, c.originZ + tz * tileWorld};
    float bmax[3] = {bmin[0] + tileWorld, c.topY, bmin[2] + tileWorld};
    // The border lets erosion and regions see the neighbours' geometry, so that tiles agree along
    // their shared edge. With 64 cells of 0.25 and a border of 5, tile 1 from origin 0 covers 16
    // to 32 and reads from 14.75 to 33.25.
    bmin[0] -= c.borderSize * c.cs;
    bmin[2] -= c.borderSize * c.cs;
    bmax[0] += c.borderSize * c.cs;
    bmax[2] += c.borderSize * c.cs;

    tris.clear();
    std::vector<size_t> inTile;
    for (size_t b = 0; b < g.boxMin.size(); ++b) {
        // Only x and z are compared, since a tile spans the full height of the scene. A box that
        // just touches the edge counts as in.
        if (g.boxMax[b].x < bmin[0] || g.boxMin[b].x > bmax[0] || g.boxMax[b].z < bmin[2] || g.boxMin[b].z > bmax[2])
            continue;
        const auto first = g.tris.begin() + static_cast<long>(b * 36);
        const int down = g.resting[b] ? g.downFace[b] : -1;
        if (down < 0) {
            tris.insert(tris.end(), first, first + 36);
        } else {
            // With the underside at face 3, indices 0 to 17 and 24 to 35 are kept: ten triangles
            // instead of twelve.
            tris.insert(tris.end(), first, first + down * 6);
            tris.insert(tris.end(), first + (down + 1) * 6, first + 36);
        }
        // Kept even when the underside was left out: SolidifyBox works from the box, not from its
        // triangles.
        inTile.push_back(b);
    }
    if (tris.empty()) return result;
    const int ntris = static_cast<int>(tris.size() / 3);
    // The triangles index the scene's shared vertex list, so Recast needs its full length and not
    // just this tile's part.
    const int nverts = static_cast<int>(g.verts.size() / 3);

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = c.cs;
    cfg.ch = c.ch;
    cfg.walkableSlopeAngle = c.slope;
    cfg.walkableHeight = c.walkableHeight;
    cfg.walkableClimb = c.walkableClimb;
    cfg.walkableRadius = c.walkableRadius;
    // Recast wants edge lengths in cells: 12 world units at a cell size of 0.25 are 48.
    cfg.maxEdgeLen = static_cast<int>(12.0f / c.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells: isolated regions under 64 are dropped, and those under 400 are
    // merged into a neighbour where possible. Larger cells therefore drop larger patches of
    // ground.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most corners a Detour polygon can have; dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = c.tileSize;
    cfg.borderSize = c.borderSize;
    cfg.width = c.tileSize + c.borderSize * 2;
    cfg.height = c.tileSize + c.borderSize * 2;
    cfg.detailSampleDist = c.cs * 6.0f;
    cfg.detailSampleMaxError = c.ch;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);

    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // Catches the pointers by reference, so it frees whatever exists when it is called. Those
    // still null are accepted by Recast's free functions, so each early return can call it.
    auto cleanup = [&] {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    };
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        cleanup();
        return result;
    }
    // Zero is Recast's area for ground that cannot be walked. rcMarkWalkableTriangles changes just
    // the triangles whose slope is gentle enough, so the rest must start at zero, also when the
    // vector is used again.
    areas.assign(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        cleanup();
        return result;
    }
    // Has to come after the rasteriser has made the spans and before the filters and the compact
    // field read their areas.
    for (size_t b : inTile) SolidifyBox(*solid, g.boxes[b], g.boxMin[b], g.boxMax[b], cfg.walkableClimb);
    // The order matters: this filter gives back low obstacles an agent can step onto, and the next
    // two take away ledges and places without headroom. Run last, it could give back spans the
    // others had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    chf = rcAllocCompactHeightfield();
    // Erosion pulls the floor back by the agent's radius, so that a path may follow a polygon's
    // edge while the agent's body clears the wall. The monotone partition needs no distance field,
    // so none is built.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
        !rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        cleanup();
        return result;
    }
    cset = rcAllocContourSet();
    // No contours is the usual result for a tile whose ground is all blocked or eroded away; it
    // ends as an empty tile.
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) || cset->nconts == 0) {
        cleanup();
        return result;
    }
    pmesh = rcAllocPolyMesh();
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) || pmesh->npolys == 0) {
        cleanup();
        return result;
    }
    // When detail is off, `dmesh` stays null, and that is what the parameters below test.
    if (c.detailMesh) {
        dmesh = rcAllocPolyMeshDetail();
        if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
            cleanup();
            return result;
        }
    }
    // Detour's default filter skips polygons with no flags: walkable polygons get area 0, flag 1.
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) {
            pmesh->areas[i] = static_cast<unsigned char>(NavMesh::kWalkableArea);
            // The flag is the bit of the area's number. Filter relies on this when it hands an
            // area mask to Detour as include flags, and SamplePosition reports the same bit in
            // hit.mask.
            pmesh->flags[i] = 1u << NavMesh::kWalkableArea;
        } else {
            pmesh->flags[i] = 0;
        }
    }
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    if (dmesh) {  // without one, Detour takes heights from the polygons' own corners
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
    }
    // World units here, where the Recast configuration above has cells.
    params.walkableHeight = c.agentHeight;
    params.walkableRadius = c.agentRadius;
    params.walkableClimb = c.agentClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // Taken from the polygon mesh and not from the local bounds: Recast has already removed the
    // border from these, and Detour needs the bounds of the tile itself.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Detour packs everything into one block of its own, so the Recast objects can be freed right
    // after.
    if (dtCreateNavMeshData(&params, &data, &size)) {
        result.data = data;
        result.size = size;
    }
    cleanup();
    return result;
}

// Cores this process may run on: its affinity mask (a pinned or containerised run has fewer
// than the machine), so tile threads never outnumber them.
unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Process 0 means the caller. If the call fails, the hardware count is used, and as the
    // standard lets that be 0 it is raised to 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Rounds up: 1 gives 0, 5 gives 3 and 8 gives 3. The result is the number of bits needed to number
// v tiles.
int IntLog2(unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

}  // namespace

NavigationSystem::Impl::~Impl() { Reset(); }

// The queries point into the mesh, so they go first. Detour's free functions accept null, so this
// also clears an Impl that is empty or was only half made by Ready.
void NavigationSystem::Impl::Reset() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMeshQuery(unreachableQuery);
    dtFreeNavMesh(mesh);
    query = unreachableQuery = nullptr;
    mesh = nullptr;
    polygons = tiles = 0;
    islands.clear();
    polyBoxes.clear();
}

// Needs a mesh with its tiles already in it: Detour links polygons as tiles are added, and the
// islands follow those links. On false the queries may be half made, and the caller must call
// Reset.
bool NavigationSystem::Impl::Ready() {
    query = dtAllocNavMeshQuery();
    unreachableQuery = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kSearchNodes)) || !unreachableQuery ||
        dtStatusFailed(unreachableQuery->init(mesh, kUnreachableNodes)))
        return false;
    // Islands by flooding along the polygons' links.
    const dtNavMesh& m = *mesh;
    // Sized by tile slots, used or not, so the tile index decoded from a reference can be the
    // index here. An empty slot keeps an empty list.
    islands.assign(static_cast<size_t>(m.getMaxTiles()), {});
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = m.getTile(i); tile && tile->header)
            islands[static_cast<size_t>(i)].assign(static_cast<size_t>(tile->header->polyCount), 0);
    uint32_t island = 0;
    std::vector<dtPolyRef> open;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = m.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            if (islands[static_cast<size_t>(i)][static_cast<size_t>(p)]) continue;
            // Numbered before it is pushed, as are the neighbours below, so no polygon enters the
            // stack twice.
            islands[static_cast<size_t>(i)][static_cast<size_t>(p)] = ++island;
            // A polygon's reference is its tile's base with the polygon's index in the low bits.
            open.assign(1, base | static_cast<dtPolyRef>(p));
            while (!open.empty()) {
                // A stack of its own instead of recursion, since an island can hold many thousands
                // of polygons.
                const dtPolyRef ref = open.back();
                open.pop_back();
                const dtMeshTile* t = nullptr;
                const dtPoly* poly = nullptr;
                m.getTileAndPolyByRefUnsafe(ref, &t, &poly);
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = t->links[k].next) {
                    const dtPolyRef next = t->links[k].ref;
                    unsigned int salt = 0, it = 0, ip = 0;
                    if (!next) continue;
                    m.decodePolyId(next, salt, it, ip);
                    // Polygons already numbered end the flood there; the bounds checks keep a link
                    // from indexing outside the lists.
                    if (it >= islands.size() || ip >= islands[it].size() || islands[it][ip]) continue;
                    islands[it][ip] = island;
                    open.push_back(next);
                }
            }
        }
    }
    climb = 0.0f;
    polyBoxes.assign(static_cast<size_t>(m.getMaxTiles()), {});
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile || !tile->header) continue;
        // NearestIn takes the largest climb off its reach. A smaller value could make it accept a
        // polygon while a better one lay outside the small box.
        climb = std::max(climb, tile->header->walkableClimb);
        std::vector<PolyBox>& boxes = polyBoxes[static_cast<size_t>(i)];
        boxes.resize(static_cast<size_t>(tile->header->polyCount));
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            PolyBox& b = boxes[static_cast<size_t>(p)];
            for (int a = 0; a < 3; ++a) {
                // Starts inverted, so the first corner sets both ends.
                b.lo[a] = FLT_MAX;
                b.hi[a] = -FLT_MAX;
            }
            auto grow = [&](const float* v) {
                for (int a = 0; a < 3; ++a) {
                    b.lo[a] = std::min(b.lo[a], v[a]);
                    b.hi[a] = std::max(b.hi[a], v[a]);
                }
            };
            for (int j = 0; j < poly.vertCount; ++j) grow(&tile->verts[poly.verts[j] * 3]);
            if (poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION && tile->detailMeshes) {
                const dtPolyDetail& pd = tile->detailMeshes[p];
                // Detail vertices can lie above or below the plane of the corners. Without them
                // the box could miss the nearest point, and the bound in BoundedPolys could exceed
                // the real distance. Detour keeps just the extra vertices here, so the corners are
                // added above.
                for (int j = 0; j < pd.vertCount; ++j) grow(&tile->detailVerts[(pd.vertBase + j) * 3]);
            }
        }
    }
    return true;
}

// Gives 0 for a null reference or one outside the lists. Plan reads 0 as unknown and then uses the
// full search.
uint32_t NavigationSystem::Impl::IslandOf(dtPolyRef ref) const {
    if (!mesh || !ref) return 0;
    unsigned int salt = 0, it = 0, ip = 0;
    mesh->decodePolyId(ref, salt, it, ip);
    return it < islands.size() && ip < islands[it].size() ? islands[it][ip] : 0;
}

dtQueryFilter NavigationSystem::Impl::Filter(int areaMask) const {
    dtQueryFilter f;
    // Bit n of the mask selects area n, so a mask of 5 takes areas 0 and 2. Detour's flags have 16
    // bits, so higher areas cannot be selected. Polygons with no flags stay out even for -1.
    f.setIncludeFlags(areaMask == -1 ? 0xffff : static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

NavigationSystem::NavigationSystem(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {}

NavigationSystem::~NavigationSystem() {
    // Cuts the agents' links back to this system, so one that outlives it holds no dangling
    // pointer. Removed agents have left null entries.
    for (NavAgent* a : agents_)
        if (a) {
            a->system_ = nullptr;
            a->registryIndex_ = -1;
        }
}

int NavigationSystem::polygonCount() const { return impl_->polygons; }
int NavigationSystem::tileCount() const { return impl_->tiles; }

void NavigationSystem::Build() {
    std::vector<NavBox> boxes;
    for (const auto& obj : scene_.objects()) {
        // Inactive objects and those about to be destroyed are left out, so the mesh shows the
        // scene as it is at this moment and does not follow later changes.
        if (!obj->isStatic() || !obj->activeInHierarchy() || obj->IsDestroyRequested()) continue;
        Transform& t = obj->transform();
        for (BoxCollider* box : obj->GetComponents<BoxCollider>()) {
            if (!box->enabled() || box->isTrigger) continue;
            Vec3 s = t.lossyScale();
            Quat r = t.rotation();
            NavBox nb;
            // The collider's centre is local: it is scaled first, then turned, then moved.
            nb.center = t.position() + r * Scale(box->center, s);
            // A mirrored object has a negative scale, while the half extents must not be negative:
            // a size of 2 scaled by -3 gives 3.
            nb.halfExtents = {std::fabs(box->size.x * s.x) * 0.5f, std::fabs(box->size.y * s.y) * 0.5f,
                              std::fabs(box->size.z * s.z) * 0.5f};
            nb.rotation = r;
            boxes.push_back(nb);
        }
    }
    // Without boxes there is nothing to bake, but BuildFromBoxes still runs to clear the old mesh
    // and mark the system built.
    if (!settings.useCache || boxes.empty()) {
        BuildFromBoxes(boxes);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string key = NavMeshCache::Key(boxes, settings);
    if (LoadBaked(key)) {
        // Counts making the key and reading the file as well, so it is the whole cost of a cached
        // load.
        lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        return;
    }
    BuildFromBoxes(boxes);
    SaveBaked(key);
}

// True means the mesh is in place and ready. On false Build goes on to BuildFromBoxes, which
// resets everything, so a load that stopped halfway leaves nothing behind.
bool NavigationSystem::LoadBaked(const std::string& key) {
    NavMeshCache::Baked baked;
    std::string why;
    if (!NavMeshCache::Load(key, baked, why)) {
        // An empty reason means there is no file yet, the normal first run, and is passed over in
        // silence.
        if (!why.empty())
            Log::Warning("The navigation mesh cache file " + NavMeshCache::PathFor(key) + " is " + why +
                         "; the mesh is built again.");
        return false;
    }
    // The old mesh goes only once the file has been read and decoded.
    impl_->Reset();
    for (NavAgent* a : agents_)
        if (a) a->placed_ = false;  // their polygons are gone
    dtNavMeshParams params{};
    dtVcopy(params.orig, baked.origin);
    params.tileWidth = baked.tileWidth;
    params.tileHeight = baked.tileHeight;
    params.maxTiles = baked.maxTiles;
    params.maxPolys = baked.maxPolys;
    impl_->mesh = dtAllocNavMesh();
    bool ok = impl_->mesh && dtStatusSucceed(impl_->mesh->init(&params));
    for (size_t i = 0; ok && i < baked.tiles.size(); ++i) {
        const std::string& t = baked.tiles[i];
        // Each tile needs its own block from dtAlloc: with DT_TILE_FREE_DATA the mesh frees it
        // through Detour, and it writes links into it, while the string lasts only as long as
        // `baked`.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
        if (!data) {
            ok = false;
            break;
        }
        std::memcpy(data, t.data(), t.size());
        if (dtStatusFailed(impl_->mesh->addTile(data, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // The mesh takes the block over only when addTile succeeds; until then it is ours to
            // free.
            dtFree(data);
            ok = false;
            break;
        }
        ++impl_->tiles;
    }
    if (ok) ok = impl_->Ready();
    if (!ok) {
        Log::Warning("The navigation mesh cache file " + NavMeshCache::PathFor(key) +
                     " does not load into Detour; the mesh is built again.");
        impl_->Reset();
        return false;
    }
    for (int i = 0; i < impl_->mesh->getMaxTiles(); ++i) {
        // The cast picks the public const getTile; the other overload is private to Detour.
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl_->mesh)->getTile(i);
        if (tile && tile->header) impl_->polygons += tile->header->polyCount;
    }
    // Comes from the file along with the tiles, since queries raise and lower points by this value
    // and it has to be the one the mesh was built with.
    impl_->cellHeight = baked.cellHeight;
    builtCellSize_ = baked.cellSize;
    built_ = true;
    lastFromCache_ = true;
    return true;
}

void NavigationSystem::SaveBaked(const std::string& key) {
    // A build that failed or gave no polygons is not written, so the next run tries it again.
    if (!impl_->mesh || !impl_->query || impl_->polygons == 0) return;
    NavMeshCache::Baked baked;
    const dtNavMeshParams* params = impl_->mesh->getParams();
    dtVcopy(baked.origin, params->orig);
    baked.tileWidth = params->tileWidth;
    baked.tileHeight = params->tileHeight;
    baked.maxTiles = params->maxTiles;
    baked.maxPolys = params->maxPolys;
    baked.cellHeight = impl_->cellHeight;
    baked.cellSize = builtCellSize_;
    const dtNavMesh* mesh = impl_->mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // The block is stored as it stands, with the links Detour has written into it; addTile
        // makes those anew on load.
        if (tile && tile->header && tile->data && tile->dataSize > 0)
            baked.tiles.emplace_back(reinterpret_cast<const char*>(tile->data), static_cast<size_t>(tile->dataSize));
    }
    std::string why;
    if (!NavMeshCache::Save(key, baked, why))
        Log::Warning("The navigation mesh could not be kept in the cache (" + why + "); the next load builds it again.");
}

void NavigationSystem::BuildFromBoxes(const std::vector<NavBox>& boxes) {
    auto started = std::chrono::steady_clock::now();
    impl_->Reset();
    // Set before anything can fail, so that a failed build is not tried again each frame.
    // EnsureBuilt tells success by the query and the polygon count instead.
    built_ = true;
    lastFromCache_ = false;
    for (NavAgent* a : agents_)
        if (a) a->placed_ = false;  // their polygons are gone
    if (boxes.empty()) {
        lastBuildMs_ = 0.0;
        return;
    }
    Geometry g = MakeGeometry(boxes);
    const NavMeshBuildSettings& s = settings;
    BuildConfig c{};
    float extent = std::max(g.max.x - g.min.x, g.max.z - g.min.z);
    // Cells grow with the scene to keep their number per axis bounded: an extent of 1000 with at
    // most 2000 cells raises a cell size of 0.25 to 0.5.
    c.cs = std::max(s.cellSize, extent / static_cast<float>(std::max(64, s.maxCellsPerAxis)));
    // The lower limit also keeps the divisions below away from zero.
    c.ch = std::max(s.cellHeight, 0.01f);
    c.tileSize = std::max(16, s.tileSize);
    // Rounded against the agent each time: a height of 1.75 in cells of 0.1 becomes 18, a climb of
    // 0.45 becomes 4, and a radius of 0.4 in cells of 0.25 becomes 2. The mesh then does not
    // promise room the agent lacks.
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.maxClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
    // Erosion treats the rim of the field as a wall and eats one radius inward. The border is
    // wider than that, so the tile itself is not touched.
    c.borderSize = c.walkableRadius + 3;
    c.slope = s.maxSlope;
    c.agentHeight = s.agentHeight;
    c.agentRadius = s.agentRadius;
    c.agentClimb = s.maxClimb;
    // Heights snap to whole cells from a cell-aligned origin, so surfaces at whole cells come out
    // exactly one cell high (removed again when results leave the system).
    c.originX = g.min.x;
    // A lowest point of 0.25 with cells of 0.1 gives floor(2.5) * 0.1 - 0.1 = 0.1.
    c.originY = std::floor(g.min.y / c.ch) * c.ch - c.ch;
    c.originZ = g.min.z;
    // Leaves room for an agent standing on the highest top.
    c.topY = g.max.y + s.agentHeight + c.ch;
    c.detailMesh = s.detailMesh;
    impl_->cellHeight = c.ch;
    builtCellSize_ = c.cs;

    const float tileWorld = c.tileSize * c.cs;
    // At least one tile, even when the boxes have no width on this axis.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((g.max.x - g.min.x) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((g.max.z - g.min.z) / tileWorld)));
    // 5 by 3 tiles are 15, which need 4 bits and so get 16 slots.
    const int tileBits = IntLog2(static_cast<unsigned>(tilesX * tilesZ));
    // More than 4096 tiles would leave too few bits for the polygons. The mesh stays null, so
    // EnsureBuilt answers false.
    if (tileBits > 12) {
        Log::Error("Navigation mesh not built: the scene is too large for its cell size.");
        lastBuildMs_ = 0.0;
        return;
    }
    dtNavMeshParams params{};
    params.orig[0] = c.originX;
    params.orig[1] = c.originY;
    params.orig[2] = c.originZ;
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    // Slots and polygons share 22 bits: with 4 for tiles a tile may have 16384 polygons, while
    // with 12 just 10 bits remain, which is 1024.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << std::min(14, 22 - tileBits);  // 32-bit references leave 10 bits of salt
    impl_->mesh = dtAllocNavMesh();
    if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&params))) {
        Log::Error("Navigation mesh not built: Detour refused its parameters.");
        impl_->Reset();
        return;
    }

    // Tiles are independent: build them on a few threads, then add them here.
    std::vector<TileResult> results(static_cast<size_t>(tilesX * tilesZ));
    // Hands each tile index to one worker. A worker writes only the result slots of its own
    // indices, so the results need no lock.
    std::atomic<int> next{0};
    auto worker = [&] {
        std::vector<int> tris;
        std::vector<unsigned char> areas;
        // Tiles are numbered row by row: with 5 tiles along x, index 7 is tile (2, 1).
        for (int i = next++; i < tilesX * tilesZ; i = next++)
            results[static_cast<size_t>(i)] = BuildTile(g, c, i % tilesX, i / tilesX, tris, areas);
    };
    unsigned hw = UsableCores();
    unsigned wanted = s.buildThreads > 0 ? static_cast<unsigned>(s.buildThreads) : std::min(hw, 8u);
    int threads = static_cast<int>(std::min<unsigned>(wanted, static_cast<unsigned>(tilesX * tilesZ)));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too; with one thread the pool stays
    // empty.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();

    // Added on this thread and in index order, so the tile slots do not depend on which worker
    // finished first.
    for (TileResult& r : results) {
        if (!r.data) continue;
        if (dtStatusFailed(impl_->mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile is freed and leaves a gap; the rest of the mesh is still used.
            dtFree(r.data);
            continue;
        }
        ++impl_->tiles;
    }
    for (int i = 0; i < impl_->mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl_->mesh)->getTile(i);
        if (tile && tile->header) impl_->polygons += tile->header->polyCount;
    }
    if (!impl_->Ready()) {
        Log::Error("Navigation mesh not built: Detour could not make its query.");
        // Also sets the polygon count back to 0, so EnsureBuilt answers false.
        impl_->Reset();
    }
    lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Lets queries come before the first Animate: the first of them pays for the build.
bool NavigationSystem::EnsureBuilt() {
    if (!built_) Build();
    return impl_->query != nullptr && impl_->polygons > 0;
}

bool NavigationSystem::SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance, int areaMask) {
    // Filled in as a miss first. The position stays the point asked for, which is what
    // SampleForAgent returns when nothing is found.
    hit = NavMeshHit{};
    hit.position = point;
    hit.distance = std::numeric_limits<float>::infinity();
    // Written as a negated comparison so that NaN is refused as well as negative distances.
    if (!EnsureBuilt() || !(maxDistance >= 0.0f)) return false;
    dtQueryFilter filter = impl_->Filter(areaMask);
    const float pos[3] = {point.x, point.y + impl_->cellHeight, point.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->NearestIn(pos, {maxDistance, maxDistance + impl_->cellHeight, maxDistance}, filter,
                                        ref, nearest)) ||
        !ref)
        return false;
    Vec3 found{nearest[0], nearest[1] - impl_->cellHeight, nearest[2]};
    float d = Distance(found, point);
    // The query searched a box, but the limit is a radius: with a maximum of 2, a point 1.5 away
    // on both x and z is about 2.12 off and is refused.
    if (d > maxDistance) return false;
    unsigned char area = 0;
    impl_->mesh->getPolyArea(ref, &area);
    hit.position = found;
    hit.distance = d;
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

bool NavigationSystem::CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path) {
    path.Clear();
    if (!EnsureBuilt()) return false;
    dtQueryFilter filter = impl_->Filter(areaMask);
    dtPolyRef startRef = 0;
    Vec3 start;
    // Nearest returns the start in mesh heights, the form Plan expects; the target goes in as a
    // surface point, because Plan looks it up itself.
    if (!impl_->Nearest(source, Impl::kPlaceExtents, filter, startRef, start)) return false;
    return impl_->Plan(startRef, start, target, filter, path.corners, path.status);
}

bool NavigationSystem::Impl::Nearest(const Vec3& point, const Vec3& extents, const dtQueryFilter& filter,
                                     dtPolyRef& ref, Vec3& meshPoint) const {
    const float pos[3] = {point.x, point.y + cellHeight, point.z};
    float nearest[3];
    ref = 0;
    // Detour reports success when the box holds no polygon, so the reference has to be checked
    // too.
    if (dtStatusFailed(NearestIn(pos, extents, filter, ref, nearest)) || !ref) return false;
    meshPoint = {nearest[0], nearest[1], nearest[2]};
    return true;
}

dtStatus NavigationSystem::Impl::NearestIn(const float* pos, const Vec3& extents, const dtQueryFilter& filter,
                                           dtPolyRef& ref, float* nearest) const {
    // Detour weighs every polygon in its box, hundreds in a box of tens of metres. A small box
    // first: a polygon found closer than the box reaches, less the climb by which Detour
    // favours the polygon under the point, is the one the whole box gives, since everything
    // outside the box is farther (by that measure too).
    Vec3 reach{std::min(extents.x, kFirstReach), std::min(extents.y, kFirstReach), std::min(extents.z, kFirstReach)};
    // Each round multiplies the box by 4 up to the full extents: 10 on each side is searched as 2,
    // 8 and 10. Extents of 2 or less are whole in the first round and need one query.
    for (;;) {
        const float ext[3] = {reach.x, reach.y, reach.z};
        ref = 0;
        const dtStatus st = NearestInBox(pos, ext, filter, ref, nearest);
        const bool whole = reach.x >= extents.x && reach.y >= extents.y && reach.z >= extents.z;
        if (whole || dtStatusFailed(st)) return st;
        if (ref) {
            const float dx = nearest[0] - pos[0], dy = nearest[1] - pos[1], dz = nearest[2] - pos[2];
            // The shortest side counts, since a polygon just past it could be nearer than one
            // found along a longer side. With reach 2 and climb 0.5, a polygon within 1.5 settles
            // it.
            const float closest = std::min({reach.x, reach.y, reach.z}) - climb;
            if (closest > 0.0f && dx * dx + dy * dy + dz * dz <= closest * closest) return st;
        }
        reach = {std::min(extents.x, reach.x * kReachGrowth), std::min(extents.y, reach.y * kReachGrowth),
                 std::min(extents.z, reach.z * kReachGrowth)};
    }
}

namespace {

// Collects the polygons of a box with a bound below Detour's nearness measure of each: the
// distance from the point to the polygon's box (detail heights included, where its nearest
// point lies), less the climb by which the measure favours a polygon under the point.
struct BoundedPolys : dtPolyQuery {
    const float* center = nullptr;
    const NavigationSystem::Impl* impl = nullptr;
    std::vector<NavigationSystem::Impl::NearCandidate>* out = nullptr;
    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
        if (count <= 0) return;
        const float climb = tile->header->walkableClimb;
        unsigned int salt = 0, it = 0, ip = 0;
        // Detour passes polygons in batches from one tile, so the first reference gives the tile
        // for all of them.
        impl->mesh->decodePolyId(refs[0], salt, it, ip);
        const std::vector<NavigationSystem::Impl::PolyBox>& boxes = impl->polyBoxes[it];
        for (int i = 0; i < count; ++i) {
            const NavigationSystem::Impl::PolyBox& b = boxes[static_cast<size_t>(polys[i] - tile->polys)];
            float gap = 0.0f;
            for (int a = 0; a < 3; ++a) {
                // The gap on one axis, zero inside the box: for a box from 2 to 5, centres at 1
                // and at 6 both give 1, and 3 gives 0.
                const float g = std::max({b.lo[a] - center[a], center[a] - b.hi[a], 0.0f});
                gap += g * g;
            }
            // Shaved a little, so rounding never puts the bound above the measure itself.
            const float under = std::sqrt(gap) * 0.9999f - climb - 1e-4f;
            // Squared like the measure it is compared with. A negative value becomes 0 first,
            // since squaring it would make a near polygon look far.
            out->push_back({refs[i], under > 0.0f ? under * under : 0.0f});
        }
    }
};

}  // namespace

dtStatus NavigationSystem::Impl::NearestInBox(const float* pos, const float* ext, const dtQueryFilter& filter,
                                              dtPolyRef& ref, float* nearest) const {
    // Detour's findNearestPoly weighs every polygon of the box (its nearest point, from the
    // detail mesh). Here the one with the least bound is weighed first and the others only while
    // their bound could still beat the best: the same measure and the same choice among equals
    // (the first met), with a few polygons weighed instead of hundreds.
    ref = 0;
    // One list serves all calls to spare allocations. Though the method is const, it changes
    // shared state, so lookups must not run at the same time on several threads.
    nearCandidates.clear();
    BoundedPolys collect;
    collect.center = pos;
    collect.impl = this;
    collect.out = &nearCandidates;
    const dtStatus st = query->queryPolygons(pos, ext, &filter, &collect);
    if (dtStatusFailed(st)) return st;
    if (nearCandidates.empty()) return DT_SUCCESS;
    float best = FLT_MAX;
    // One past the last index, which means nothing has been weighed yet.
    size_t bestAt = nearCandidates.size();
    auto weigh = [&](size_t i) {
        const dtPolyRef r = nearCandidates[i].ref;
        float closest[3];
        bool over = false;
        query->closestPointOnPoly(r, pos, closest, &over);
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(r, &tile, &poly);
        float diff[3];
        dtVsub(diff, pos, closest);
        float d;
        if (over) {
            // For a point over the polygon only the height beyond the climb counts: 0.3 above with
            // a climb of 0.5 measures 0, while 0.3 off to the side measures 0.09.
            d = dtAbs(diff[1]) - tile->header->walkableClimb;
            d = d > 0 ? d * d : 0;
        } else {
            d = dtVlenSqr(diff);
        }
        // On a tie the lower index wins, whatever the order of weighing, which matches Detour's
        // choice of the first it met.
        if (d < best || (d == best && i < bestAt)) {
            best = d;
            bestAt = i;
            ref = r;
            dtVcopy(nearest, closest);
        }
    };
    size_t first = 0;
    for (size_t i = 1; i < nearCandidates.size(); ++i)
        if (nearCandidates[i].bound < nearCandidates[first].bound) first = i;
    weigh(first);
    for (size_t i = 0; i < nearCandidates.size(); ++i) {
        const float bound = nearCandidates[i].bound;
        // The bound is at most the measure, so a bound above `best` cannot win, and one equal to
        // it can at most tie, which helps only a lower index. `best` shrinks along the way, so
        // later candidates drop out sooner.
        if (i == first || bound > best || (bound == best && i > bestAt)) continue;
        weigh(i);
    }
    return DT_SUCCESS;
}

// Finds a corridor of polygons first, then pulls a line tight through it to get the corners. On
// false `corners` is empty and the status is PathInvalid.
bool NavigationSystem::Impl::Plan(dtPolyRef startRef, const Vec3& start, const Vec3& target,
                                  const dtQueryFilter& filter, std::vector<Vec3>& corners,
                                  NavMeshPathStatus& status) {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
    dtPolyRef endRef = 0;
    Vec3 end;
    if (!Nearest(target, kTargetExtents, filter, endRef, end)) return false;
    float spos[3] = {start.x, start.y, start.z};
    float epos[3] = {end.x, end.y, end.z};
    int npolys = 0;
    // Toward another island the search can only end partial: spared the walk over all the start
    // can reach, it ends where its small pool runs out, on the way to the target's side.
    const uint32_t from = IslandOf(startRef), to = IslandOf(endRef);
    // The small pool is used only when both islands are known and differ; an unknown island, 0,
    // gets the full search.
    dtNavMeshQuery* q = from && to && from != to && unreachableQuery ? unreachableQuery : query;
    dtStatus st = q->findPath(startRef, endRef, spos, epos, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // A corridor longer than the buffer is cut off before the target's polygon, so the first test
    // counts that as partial as well.
    bool partial = polys[npolys - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (polys[npolys - 1] != endRef) {
        float closest[3];
        q->closestPointOnPoly(polys[npolys - 1], epos, closest, nullptr);
        // The line must end inside the corridor, so for a partial path it ends at the point of the
        // last polygon nearest to the target.
        dtVcopy(epos, closest);
    }
    int ncorners = 0;
    if (dtStatusFailed(q->findStraightPath(spos, epos, polys, npolys, straight, nullptr, nullptr, &ncorners,
                                               kMaxPathPolys)) ||
        ncorners == 0)
        return false;
    for (int i = 0; i < ncorners; ++i)
        corners.push_back({straight[i * 3], straight[i * 3 + 1] - cellHeight, straight[i * 3 + 2]});
    status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// `start` is in mesh heights and `target` in surface heights, as in Plan, and it shares the
// `polys` buffer with Plan. `corners` is left as it was when the answer is false.
bool NavigationSystem::Impl::Straight(dtPolyRef startRef, const Vec3& start, const Vec3& target,
                                      const dtQueryFilter& filter, std::vector<Vec3>& corners) {
    dtPolyRef endRef = 0;
    Vec3 end;
    if (!Nearest(target, kTargetExtents, filter, endRef, end)) return false;
    const float spos[3] = {start.x, start.y, start.z};
    const float epos[3] = {end.x, end.y, end.z};
    float t = 0.0f, normal[3];
    int n = 0;
    const dtStatus st = query->raycast(startRef, spos, epos, &filter, &t, normal, polys, &n, kMaxPathPolys);
    // t stays at FLT_MAX only when the ray reached the end without leaving the mesh.
    if (dtStatusFailed(st) || dtStatusDetail(st, DT_BUFFER_TOO_SMALL) || t != FLT_MAX || n == 0 ||
        polys[n - 1] != endRef)
        return false;
    corners.clear();
    corners.push_back(start - Vec3(0, cellHeight, 0));
    corners.push_back(end - Vec3(0, cellHeight, 0));
    return true;
}

// --- Agents ---

void NavigationSystem::AddAgent(NavAgent* a) {
    // An agent already registered keeps its slot, so adding it twice does no harm.
    if (a->registryIndex_ >= 0) return;
    a->system_ = this;
    a->registryIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(a);
}

void NavigationSystem::RemoveAgent(NavAgent* a) {
    if (a->waiting_) {
        // Entries before the head have been served already. The agent's place becomes null instead
        // of being erased, so the head and the order of the others stay right.
        std::replace(waiting_.begin() + static_cast<std::ptrdiff_t>(waitingHead_), waiting_.end(), a,
                     static_cast<NavAgent*>(nullptr));
        a->waiting_ = false;
        a->pathPending_ = false;
    }
    if (a->registryIndex_ < 0) return;
    // The slot is emptied and not erased because an agent may be removed while Animate walks the
    // list; Animate closes the gaps later.
    agents_[static_cast<size_t>(a->registryIndex_)] = nullptr;
    a->registryIndex_ = -1;
    ++freeAgents_;
}

// The first call in a new frame clears the counters and later ones do nothing, so each method that
// reads a budget can call it.
void NavigationSystem::StartFrameBudget() {
    if (searchFrame_ == Time::frameCount()) return;
    searchFrame_ = Time::frameCount();
    searchesThisFrame_ = 0;
    straightThisFrame_ = 0;
    samplesThisFrame_ = 0;
}

bool NavigationSystem::MaySearchNow() {
    StartFrameBudget();
    // While others wait the answer is no, so a newcomer cannot overtake them. The limit is at
    // least 1, since with 0 the queue would never move.
    return waitingHead_ == waiting_.size() && searchesThisFrame_ < std::max(1, maxPathSearchesPerFrame);
}

bool NavigationSystem::MayTryStraightNow() {
    StartFrameBudget();
    return waitingHead_ == waiting_.size() && straightThisFrame_ < std::max(1, maxStraightTriesPerFrame);
}

bool NavigationSystem::MaySampleNow() {
    StartFrameBudget();
    return waitingHead_ == waiting_.size() && samplesThisFrame_ < std::max(1, maxSamplesPerFrame);
}

Vec3 NavigationSystem::SampleForAgent(const Vec3& point, float maxDistance, int areaMask) {
    // Counted whether or not a point is found, as the lookup costs the same.
    ++samplesThisFrame_;
    NavMeshHit hit;
    SamplePosition(point, hit, maxDistance, areaMask);
    return hit.position;
}

void NavigationSystem::Wait(NavAgent* a) {
    // An agent already in line keeps its place and is not entered twice.
    if (a->waiting_) return;
    a->waiting_ = true;
    waiting_.push_back(a);
}

void NavigationSystem::ServeWaiting() {
    StartFrameBudget();
    // Each agent served may make one lookup, one straight try and one search: all must have room.
    const int searches = std::max(1, maxPathSearchesPerFrame);
    const int tries = std::max(1, maxStraightTriesPerFrame);
    const int samples = std::max(1, maxSamplesPerFrame);
    // The counters are read again each round because serving an agent can raise them. Agents left
    // over keep their order for the next frame.
    while (waitingHead_ < waiting_.size() && searchesThisFrame_ < searches && straightThisFrame_ < tries &&
           samplesThisFrame_ < samples) {
        NavAgent* a = waiting_[waitingHead_++];
        if (!a) continue;  // removed while it waited
        // Cleared before the search, so an agent that calls Wait during it goes to the end of the
        // queue.
        a->waiting_ = false;
        // An agent on its way out is not worth a search.
        if (a->pathPending_ && a->isActiveAndEnabled() && !a->IsDestroyRequested() &&
            !a->gameObject().IsDestroyRequested())
            Scene::Guard(a, "NavAgent", [&] { a->SearchPending(*this); });
    }
    // Served entries stay in front of the head until the queue is empty, which spares moving the
    // rest each time one is taken.
    if (waitingHead_ == waiting_.size()) {
        waiting_.clear();
        waitingHead_ = 0;
    }
}

void NavigationSystem::Animate(float dt) {
    // The first frame of a scene with static geometry builds its mesh.
    if (!built_) Build();
    // Comes before the steps, so agents that already wait get this frame's budget ahead of new
    // requests.
    ServeWaiting();
    // The count is fixed here: an agent added during a step takes its first one next frame. Going
    // by index also holds up when such an addition moves the list's storage.
    const size_t n = agents_.size();
    for (size_t i = 0; i < n; ++i) {
        NavAgent* a = agents_[i];
        if (!a || !a->isActiveAndEnabled()) continue;
        Scene::Guard(a, "NavAgent", [&] { a->Step(*this, dt); });
    }
    // Closes the gaps only after the steps, when indices may change, and only when more than half
    // the slots are empty: 21 gaps in 40 slots qualify, 20 do not.
    if (freeAgents_ > 16 && freeAgents_ * 2 > static_cast<int>(agents_.size())) {
        size_t w = 0;
        for (NavAgent* a : agents_)
            if (a) {
                // RemoveAgent finds the slot by this index, so it has to move along with the
                // agent.
                a->registryIndex_ = static_cast<int>(w);
                agents_[w++] = a;
            }
        agents_.resize(w);
        freeAgents_ = 0;
    }
}

}  // namespace engine
