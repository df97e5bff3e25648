// Navigation mesh from static boxes: sampling, paths and agents.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

SceneObject* StaticBox(Scene& s, const std::string& name, Vec3 center, Vec3 size, bool isStatic = true) {
    SceneObject* o = s.CreateObject(name);
    o->SetStatic(isStatic);
    o->transform().SetPosition(center);
    o->AddComponent<BoxCollider>().size = size;
    return o;
}

// A 30 m floor (top at y = 0) with a 2 m high wall across x = 0 from z = -8 to z = 8, a tall
// block whose roof cannot be reached, and a loose (non-static) crate that the mesh ignores.
class NavigationTest : public EngineTest {
protected:
    void SetUp() override {
        MakeScene([](Scene& s) {
            StaticBox(s, "Floor", {0, -0.5f, 0}, {30, 1, 30});
            StaticBox(s, "Wall", {0, 1, 0}, {1, 2, 16});
            StaticBox(s, "Tower", {10, 5, 10}, {4, 10, 4});
            StaticBox(s, "Crate", {-10, 0.5f, -10}, {2, 1, 2}, false);
        });
    }
    NavAgent* Agent(Vec3 at) {
        SceneObject* o = scene().CreateObject("Walker");
        o->transform().SetPosition(at);
        auto& a = o->AddComponent<NavAgent>();
        a.speed = 4.0f;
        a.acceleration = 20.0f;
        a.angularSpeed = 720.0f;
        return &a;
    }
};

TEST_F(NavigationTest, SamplePositionFindsTheNearestPointOnTheMesh) {
    struct Case {
        Vec3 point;
        float maxDistance;
        int areaMask;
        bool hit;
        Vec3 expected;
    };
    const Case cases[] = {
        {{3, 0.5f, 2}, 1.0f, NavMesh::kAllAreas, true, {3, 0, 2}},
        {{-6, -0.3f, 4}, 1.0f, NavMesh::kAllAreas, true, {-6, 0, 4}},
        {{3, 3.0f, 2}, 1.0f, NavMesh::kAllAreas, false, {3, 3, 2}},       // too high above it
        {{40, 0, 0}, 1.0f, NavMesh::kAllAreas, false, {40, 0, 0}},        // off the floor
        {{3, 0, 2}, 1.0f, 0, false, {3, 0, 2}},                          // no area allowed
        {{3, 0, 2}, 1.0f, 1 << NavMesh::kWalkableArea, true, {3, 0, 2}},
        {{-10, 0, -10}, 0.5f, NavMesh::kAllAreas, true, {-10, 0, -10}},  // the crate is not static
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        SCOPED_TRACE(::testing::Message() << c.point);
        ASSERT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance, c.areaMask), c.hit);
        EXPECT_EQ(hit.hit, c.hit);
        EXPECT_NEAR(hit.position.x, c.expected.x, 0.3f);
        EXPECT_NEAR(hit.position.y, c.expected.y, 0.05f);
        EXPECT_NEAR(hit.position.z, c.expected.z, 0.3f);
        if (c.hit) {
            EXPECT_NEAR(hit.distance, Distance(hit.position, c.point), 1e-4f);
            EXPECT_EQ(hit.mask, 1 << NavMesh::kWalkableArea);
        } else {
            EXPECT_TRUE(std::isinf(hit.distance));
        }
    }
    // Far off the floor, a large search distance reaches its edge (kept an agent radius in).
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({20, 0, 0}, hit, 8.0f));
    EXPECT_NEAR(hit.position.x, 14.5f, 0.5f);
    // The tower's roof is walkable too.
    ASSERT_TRUE(NavMesh::SamplePosition({10, 10.2f, 10}, hit, 1.0f));
    EXPECT_NEAR(hit.position.y, 10.0f, 0.05f);
    NavigationSystem* nav = NavMesh::System();
    EXPECT_GT(nav->polygonCount(), 0);
    EXPECT_GE(nav->tileCount(), 1);
}

// Box tops are planar, so a mesh without the sampled height detail (as the city builds it) must
// give the same heights, and paths and agents must work on it.
TEST_F(NavigationTest, WithoutTheHeightDetailBoxTopsKeepTheirHeights) {
    NavigationSystem* nav = NavMesh::System();
    ASSERT_NE(nav, nullptr);
    nav->settings.detailMesh = false;
    nav->Build();
    ASSERT_GT(nav->polygonCount(), 0);
    const Vec3 points[] = {{3, 0.3f, 2}, {-6, -0.2f, 4}, {-12, 0.1f, 12}, {10, 10.2f, 10}, {10.8f, 10.1f, 9.3f}};
    for (const Vec3& p : points) {
        SCOPED_TRACE(::testing::Message() << p);
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::SamplePosition(p, hit, 1.0f));
        EXPECT_NEAR(hit.position.y, p.y > 5 ? 10.0f : 0.0f, 0.05f);
    }
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    for (const Vec3& c : path.corners) EXPECT_NEAR(c.y, 0.0f, 0.05f);

    NavAgent* a = Agent({-5, 0, 0});
    a->SetDestination({5, 0, 0});
    RunFor(10.0f);
    EXPECT_NEAR(Distance(a->transform().position(), Vec3(5, 0, 0)), 0.0f, 0.6f);
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.05f);
}

TEST_F(NavigationTest, PathsGoAroundWallsAndEndNearUnreachableTargets) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    float widest = 0;
    for (const Vec3& c : path.corners) widest = std::max(widest, std::fabs(c.z));
    EXPECT_GT(widest, 8.0f) << "the path rounds an end of the wall";
    EXPECT_NEAR(path.corners.back().x, 5.0f, 0.1f);
    EXPECT_NEAR(path.corners.front().y, 0.0f, 0.05f);

    // The roof is a separate island: the path stops at the nearest floor point.
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {10, 10, 10}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(path.corners.back().y, 0.0f, 0.05f);
    EXPECT_FALSE(NavMesh::CalculatePath({50, 0, 0}, {5, 0, 0}, NavMesh::kAllAreas, path));
}

TEST_F(NavigationTest, AgentWalksAroundTheWallToItsDestination) {
    NavAgent* agent = Agent({-5, 0, 0});
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(agent->remainingDistance(), 16.0f);
    const std::vector<Vec3> corners = agent->pathCorners();
    ASSERT_GE(corners.size(), 3u);
    Vec3 lastLeg = corners.back() - corners[corners.size() - 2];
    lastLeg.y = 0;
    float widest = 0;
    bool crossed = false;
    for (int i = 0; i < 600 && agent->hasPath(); ++i) {
        Frames(1, 1.0f / 60.0f);
        Vec3 p = agent->transform().position();
        widest = std::max(widest, std::fabs(p.z));
        if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 8.0f) crossed = true;
        EXPECT_NEAR(p.y, 0.0f, 0.05f);
    }
    EXPECT_FALSE(crossed) << "walked through the wall";
    EXPECT_GT(widest, 8.0f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_LT(Distance(agent->transform().position(), {5, 0, 0}), 0.2f);
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 0.0f);
    EXPECT_EQ(agent->velocity(), Vec3::Zero());
    // It faces the way it last walked.
    EXPECT_GT(Dot(agent->transform().forward(), lastLeg.Normalized()), 0.95f);
}

TEST_F(NavigationTest, ChasedTargetIsFollowedAroundTheWallWhileItMoves) {
    // Asked every frame for a target that creeps along the far side of the wall (as a chased
    // hero does), the agent keeps its route round the wall and ends at the target; a jump of the
    // target beyond the replanning distance plans afresh.
    NavAgent* agent = Agent({-5, 0, 0});
    Vec3 target{5, 0, -3};
    bool crossed = false;
    for (int i = 0; i < 900; ++i) {
        target.z = std::min(3.0f, target.z + 0.01f);
        agent->SetDestination(target);
        Frames(1, 1.0f / 60.0f);
        Vec3 p = agent->transform().position();
        if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 8.0f) crossed = true;
    }
    EXPECT_FALSE(crossed) << "walked through the wall";
    EXPECT_LT(Distance(agent->transform().position(), target), 0.3f);
    EXPECT_LT(Distance(agent->destination(), target), 1e-3f);

    ASSERT_TRUE(agent->SetDestination({-5, 0, 0}));  // back over the wall: a new search
    EXPECT_GT(agent->remainingDistance(), 16.0f);
    EXPECT_GE(agent->pathCorners().size(), 3u);
}

TEST_F(NavigationTest, StoppedAgentHaltsAndResumes) {
    NavAgent* agent = Agent({-10, 0, 5});
    ASSERT_TRUE(agent->SetDestination({-10, 0, -5}));
    RunFor(0.5f);
    Vec3 moving = agent->transform().position();
    EXPECT_LT(moving.z, 4.0f);
    agent->isStopped = true;
    RunFor(0.5f);  // brakes
    Vec3 stopped = agent->transform().position();
    RunFor(1.0f);
    EXPECT_LT(Distance(agent->transform().position(), stopped), 1e-4f);
    EXPECT_EQ(agent->velocity(), Vec3::Zero());
    EXPECT_TRUE(agent->hasPath()) << "stopping keeps the path";
    agent->isStopped = false;
    RunFor(4.0f);
    EXPECT_LT(Distance(agent->transform().position(), {-10, 0, -5}), 0.2f);
}

TEST_F(NavigationTest, StoppingDistanceEndsThePathEarly) {
    NavAgent* agent = Agent({-10, 0, 5});
    agent->stoppingDistance = 2.0f;
    ASSERT_TRUE(agent->SetDestination({-10, 0, -5}));
    RunFor(5.0f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_NEAR(agent->transform().position().z, -3.0f, 0.3f);
}

TEST_F(NavigationTest, AgentFarFromTheMeshWarnsOnceAndStaysPut) {
    NavAgent* agent = Agent({100, 0, 100});
    RunFor(0.5f);
    EXPECT_FALSE(agent->SetDestination({0, 0, 0}));
    RunFor(0.5f);
    EXPECT_EQ(agent->transform().position(), Vec3(100, 0, 100));
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(log_.Count(LogLevel::Warning, "NavAgent on 'Walker' is not close enough to the navigation mesh; it stays put."),
              1);
    // Moved onto the mesh it joins it.
    agent->transform().SetPosition({-3, 0.2f, 3});
    RunFor(0.1f);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.05f);
    EXPECT_TRUE(agent->SetDestination({-3, 0, -3}));
}

TEST_F(NavigationTest, RebuildPicksUpNewStaticGeometry) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 5}, {-10, 0, -5}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.corners.size(), 2u) << "a straight line";
    StaticBox(scene(), "Barrier", {-10, 1, 0}, {6, 2, 1});
    NavMesh::Rebuild();
    ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 5}, {-10, 0, -5}, NavMesh::kAllAreas, path));
    EXPECT_GT(path.corners.size(), 2u);
}

TEST_F(EngineTest, SceneWithStaticGeometryBuildsItsMeshInItsFirstFrame) {
    MakeScene([](Scene& s) { StaticBox(s, "Floor", {0, -0.5f, 0}, {10, 1, 10}); });
    NavigationSystem* nav = scene().FindSystem<NavigationSystem>();
    ASSERT_NE(nav, nullptr);
    EXPECT_FALSE(nav->isBuilt());
    Frames(1);
    EXPECT_TRUE(nav->isBuilt());
    EXPECT_GT(nav->polygonCount(), 0);
    EXPECT_GT(nav->lastBuildMilliseconds(), 0.0);
}

TEST_F(EngineTest, SceneWithoutStaticGeometryHasNoMesh) {
    MakeScene([](Scene& s) { s.CreateObject("Nothing"); });
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10.0f));
    EXPECT_EQ(NavMesh::System()->polygonCount(), 0);
}

}  // namespace
