// The city's layout: buildings stay inside their blocks, streets and routes stay clear.
#include <gtest/gtest.h>

#include <set>

#include "content/CityLayout.h"

using content::CityLayout;
using engine::Vec3;

namespace {

// 2D test of a segment against a building's footprint grown by `margin`.
bool SegmentHitsBox(Vec3 a, Vec3 b, const content::CityBuilding& bld, float margin) {
    // The margin is added on each side: a centre of 10, a size of 20 and a margin of 1 give -1 to
    // 21.
    float minX = bld.center.x - bld.size.x * 0.5f - margin, maxX = bld.center.x + bld.size.x * 0.5f + margin;
    float minZ = bld.center.z - bld.size.z * 0.5f - margin, maxZ = bld.center.z + bld.size.z * 0.5f + margin;
    // The segment is tested at 101 evenly spaced points, both ends included, so a 50 m leg is
    // sampled every 0.5 m. When both ends are equal, this becomes a test of one point.
    for (int k = 0; k <= 100; ++k) {
        float t = k / 100.0f;
        float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
        // The comparisons are strict, so a point exactly on the grown edge does not count as a
        // hit.
        if (x > minX && x < maxX && z > minZ && z < maxZ) return true;
    }
    return false;
}

TEST(CityLayout, BuildingsStayInsideTheirBlocksOffTheStreets) {
    const CityLayout& city = CityLayout::Get();
    ASSERT_FALSE(city.buildings().empty());
    const float half = CityLayout::kBlockSize * 0.5f;
    for (const auto& b : city.buildings()) {
        bool inside = false;
        for (const auto& blk : city.blocks()) {
            // All four edges must fit the same block, so a building that straddles two blocks
            // fails. The 1e-3 slack lets a wall stand on the block's edge despite rounding.
            if (b.center.x - b.size.x * 0.5f >= blk.center.x - half - 1e-3f &&
                b.center.x + b.size.x * 0.5f <= blk.center.x + half + 1e-3f &&
                b.center.z - b.size.z * 0.5f >= blk.center.z - half - 1e-3f &&
                b.center.z + b.size.z * 0.5f <= blk.center.z + half + 1e-3f)
                inside = true;
        }
        EXPECT_TRUE(inside) << b.name;
        EXPECT_FLOAT_EQ(b.center.y, b.size.y * 0.5f) << b.name << " stands on the ground";
    }
}

TEST(CityLayout, OffersClingWallsWalkWallsAndLandmarks) {
    int cling = 0, walk = 0, landmarks = 0;
    for (const auto& b : CityLayout::Get().buildings()) {
        cling += b.layer == 15;
        walk += b.layer == 11;
        landmarks += b.landmark;
    }
    EXPECT_GE(cling, 2);
    EXPECT_GE(walk, 2);
    EXPECT_GE(landmarks, 2);
}

TEST(CityLayout, SpawnPointsAndPatrolRoutesUseTheStreets) {
    const CityLayout& city = CityLayout::Get();
    auto spawns = city.SpawnPoints();
    ASSERT_GE(spawns.size(), 12u);
    std::set<std::pair<int, int>> distinct;
    for (const auto& s : spawns) {
        // Repeated crossings collapse in the set, so the size check at the end fails if two spawn
        // points share one.
        distinct.insert({s.i, s.j});
        auto route = city.PatrolRoute(s.i, s.j);
        ASSERT_GE(route.size(), 4u);
        EXPECT_LT((route.front() - s.position).Magnitude(), 1e-3f) << "the route starts at its spawn point";
        for (size_t k = 0; k < route.size(); ++k) {
            // The modulo closes the loop: with four points, the last leg runs from point 3 back to
            // point 0, and it must be clear as well.
            Vec3 a = route[k], b = route[(k + 1) % route.size()];
            for (const auto& bld : city.buildings())
                EXPECT_FALSE(SegmentHitsBox(a, b, bld, 1.0f)) << bld.name << " blocks a route at " << s.i << "," << s.j;
        }
    }
    EXPECT_EQ(distinct.size(), spawns.size());
}

TEST(CityLayout, HeroStartsInTheOpen) {
    const CityLayout& city = CityLayout::Get();
    Vec3 start = city.HeroStart();
    // Start is passed as both ends, which asks whether that point lies within 1.5 m of a footprint
    // along both axes.
    for (const auto& b : city.buildings())
        EXPECT_FALSE(SegmentHitsBox(start, start, b, 1.5f)) << b.name;
    EXPECT_LT(std::abs(start.x), city.halfExtent());
}

}  // namespace
