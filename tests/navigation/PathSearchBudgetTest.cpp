// Path searches beyond a frame's budget wait their turn: first come first served, the agent
// going on along its old path meanwhile, every request served within a few frames. A target in
// plain sight across open floor needs no search at all. The floor has a wall across its middle
// (z = 0, open at both ends), so the targets beyond it need a search.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationImpl.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class PathSearchBudgetTest : public EngineTest {
protected:
    static constexpr int kBudget = 4;
    void SetUp() override {
        MakeScene([](Scene& s) {
            SceneObject* floor = s.CreateObject("Floor");
            floor->SetStatic(true);
            floor->transform().SetPosition({0, -0.5f, 0});
            floor->AddComponent<BoxCollider>().size = {100, 1, 100};
            SceneObject* wall = s.CreateObject("Wall");
            wall->SetStatic(true);
            wall->transform().SetPosition({0, 1.5f, 0});
            wall->AddComponent<BoxCollider>().size = {80, 3, 1};
            // A slab 3 m up over open floor at x 10..20, z -25..-15: another level above the floor.
            SceneObject* slab = s.CreateObject("Slab");
            slab->SetStatic(true);
            slab->transform().SetPosition({15, 3.0f, -20});
            slab->AddComponent<BoxCollider>().size = {10, 0.5f, 10};
        });
        nav().maxPathSearchesPerFrame = kBudget;
        Frames(1);  // the mesh is built
    }
    NavigationSystem& nav() { return scene().GetSystem<NavigationSystem>(); }
    NavAgent& Agent(Vec3 at) {
        SceneObject* o = scene().CreateObject("Walker");
        o->transform().SetPosition(at);
        auto& a = o->AddComponent<NavAgent>();
        a.speed = 4.0f;
        a.acceleration = 40.0f;
        return a;
    }
};

TEST_F(PathSearchBudgetTest, SearchesBeyondTheBudgetWaitAndAreServedInOrder) {
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 3 * kBudget; ++i) agents.push_back(&Agent({-20.0f + 3.0f * static_cast<float>(i), 0, -20}));
    Frames(1);  // placed
    const uint64_t before = nav().pathSearches();
    for (NavAgent* a : agents) EXPECT_TRUE(a->SetDestination(a->transform().position() + Vec3{0, 0, 30}));
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_EQ(agents[i]->hasPath(), i < kBudget) << i;
        EXPECT_EQ(agents[i]->pathPending(), i >= kBudget) << i;
    }
    EXPECT_EQ(nav().pathSearches() - before, static_cast<uint64_t>(kBudget));
    EXPECT_EQ(nav().waitingSearches(), 2u * kBudget);
    // Each frame's animation phase serves the next ones in line.
    Frames(1);
    for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(agents[i]->pathPending(), i >= 2 * kBudget) << i;
    Frames(1);
    for (NavAgent* a : agents) {
        EXPECT_FALSE(a->pathPending());
        EXPECT_TRUE(a->hasPath());
        EXPECT_NEAR(a->destination().z, 10.0f, 0.2f);
    }
    EXPECT_EQ(nav().pathSearches() - before, 3u * kBudget);
    EXPECT_EQ(nav().waitingSearches(), 0u);
}

TEST_F(PathSearchBudgetTest, StraightTriesBeyondTheBudgetWaitTheirTurnToo) {
    // A crowd picking patrol points in plain sight in one frame: the first few go at once, the
    // rest within a few frames, none of them with a search.
    constexpr int kTries = 3;
    nav().maxStraightTriesPerFrame = kTries;
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 3 * kTries; ++i) agents.push_back(&Agent({-30.0f + 3.0f * static_cast<float>(i), 0, -30}));
    for (NavAgent* a : agents) a->speed = 0.0f;
    Frames(1);
    const uint64_t before = nav().pathSearches();
    for (NavAgent* a : agents) EXPECT_TRUE(a->SetDestination(a->transform().position() + Vec3{0, 0, 20}));
    for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(agents[i]->pathPending(), i >= kTries) << i;
    Frames(1);
    for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(agents[i]->pathPending(), i >= 2 * kTries) << i;
    Frames(1);
    for (NavAgent* a : agents) {
        EXPECT_FALSE(a->pathPending());
        EXPECT_EQ(a->pathCorners().size(), 2u) << "a straight line";
        EXPECT_NEAR(a->destination().z, -10.0f, 1e-3f);
    }
    EXPECT_EQ(nav().pathSearches(), before);
}

TEST_F(PathSearchBudgetTest, LookupsBeyondTheBudgetWaitTheirTurnAndEndWhereTheyWouldAtOnce) {
    // A crowd picking patrol points round random points high in the air: each destination is
    // the mesh point the lookup gives (15 m down, out of a plain destination's reach), the first
    // few at once, the rest within a few frames. A plain destination given while a lookup waits
    // replaces it.
    constexpr int kLookups = 3;
    nav().maxSamplesPerFrame = kLookups;
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 3 * kLookups; ++i) agents.push_back(&Agent({-30.0f + 3.0f * static_cast<float>(i), 0, -30}));
    for (NavAgent* a : agents) a->speed = 0.0f;
    Frames(1);
    std::vector<Vec3> expected;
    for (NavAgent* a : agents) {
        const Vec3 around = a->transform().position() + Vec3{0, 15, 12};
        NavMeshHit hit;
        ASSERT_TRUE(nav().SamplePosition(around, hit, 25.0f, NavMesh::kAllAreas));
        expected.push_back(hit.position);
        EXPECT_TRUE(a->SetDestinationNear(around, 25.0f, NavMesh::kAllAreas));
    }
    NavAgent& redirected = *agents.back();
    EXPECT_TRUE(redirected.SetDestination(redirected.transform().position() + Vec3{0, 0, 5}));
    expected.back() = redirected.transform().position() + Vec3{0, 0, 5};
    for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(agents[i]->pathPending(), i >= kLookups) << i;
    Frames(1);
    for (size_t i = 0; i < agents.size(); ++i) EXPECT_EQ(agents[i]->pathPending(), i >= 2 * kLookups) << i;
    Frames(1);
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_FALSE(agents[i]->pathPending()) << i;
        EXPECT_NEAR(agents[i]->destination().x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(agents[i]->destination().z, expected[i].z, 1e-3f) << i;
        EXPECT_LT(std::fabs(agents[i]->destination().y), 0.5f) << i << ": on the floor";
    }
}

TEST_F(PathSearchBudgetTest, SampledPointsAreThoseOfOneQueryOfTheWholeBox) {
    // Points all round the floor, the wall and the slab, in the air and under the floor, and
    // closely through the slab's edge (where Detour favours the floor under a point over a
    // nearer edge): the nearest mesh point found in growing boxes is the one Detour finds in
    // the whole box.
    NavigationSystem::Impl& impl = nav().impl();
    const dtQueryFilter filter = impl.Filter(NavMesh::kAllAreas);
    std::vector<Vec3> points;
    for (float x = -60; x <= 60; x += 7.5f)
        for (float y = -12; y <= 24; y += 4.5f)
            for (float z = -60; z <= 60; z += 7.5f) points.push_back({x, y, z});
    for (float x = 4; x <= 12; x += 0.25f)
        for (float y = 0; y <= 7; y += 0.25f) points.push_back({x, y, -20});
    int checked = 0, found = 0;
    for (float maxDistance : {3.0f, 25.0f})
        for (const Vec3& p : points) {
            const float x = p.x, y = p.y, z = p.z;
            NavMeshHit hit;
            const bool got = nav().SamplePosition(p, hit, maxDistance, NavMesh::kAllAreas);
            const float pos[3] = {x, y + impl.cellHeight, z};
            const float ext[3] = {maxDistance, maxDistance + impl.cellHeight, maxDistance};
            dtPolyRef ref = 0;
            float nearest[3] = {};
            impl.query->findNearestPoly(pos, ext, &filter, &ref, nearest);
            const bool expected =
                ref && Distance({nearest[0], nearest[1] - impl.cellHeight, nearest[2]}, p) <= maxDistance;
            ASSERT_EQ(got, expected) << x << ", " << y << ", " << z << " within " << maxDistance;
            ++checked;
            if (!got) continue;
            ++found;
            EXPECT_FLOAT_EQ(hit.position.x, nearest[0]) << x << ", " << y << ", " << z;
            EXPECT_FLOAT_EQ(hit.position.y, nearest[1] - impl.cellHeight) << x << ", " << y << ", " << z;
            EXPECT_FLOAT_EQ(hit.position.z, nearest[2]) << x << ", " << y << ", " << z;
        }
    EXPECT_GT(found, checked / 4) << "the lattice reaches the mesh";
    EXPECT_LT(found, checked) << "and beyond it";
}

TEST_F(PathSearchBudgetTest, AWaitingAgentFollowsItsOldPathAndGetsItsNewestTarget) {
    NavAgent& walker = Agent({0, 0, -20});
    std::vector<NavAgent*> others;
    for (int i = 0; i < kBudget; ++i) others.push_back(&Agent({-20.0f + 4.0f * static_cast<float>(i), 0, 20}));
    Frames(1);
    ASSERT_TRUE(walker.SetDestination({0, 0, 20}));
    Frames(2);
    const Vec3 start = walker.transform().position();
    // The budget goes to the others first; the walker's new search waits.
    for (NavAgent* a : others) a->SetDestination(a->transform().position() + Vec3{0, 0, -30});
    ASSERT_TRUE(walker.SetDestination({20, 0, 10}));
    ASSERT_TRUE(walker.pathPending());
    const uint64_t searches = nav().pathSearches();
    // Asked again while it waits: the newer target replaces the older, in the same place in line.
    ASSERT_TRUE(walker.SetDestination({-20, 0, 10}));
    EXPECT_EQ(nav().waitingSearches(), 1u);
    EXPECT_GT(walker.transform().position().z, start.z - 1e-3f);  // still heading up its old path
    Frames(1);
    EXPECT_FALSE(walker.pathPending());
    EXPECT_EQ(nav().pathSearches(), searches + 1);
    EXPECT_NEAR(walker.destination().x, -20.0f, 0.2f);
    EXPECT_NEAR(walker.destination().z, 10.0f, 0.2f);
}

TEST_F(PathSearchBudgetTest, WaitingSearchesOfDroppedAgentsAreForgotten) {
    std::vector<NavAgent*> agents;
    for (int i = 0; i < kBudget + 3; ++i) agents.push_back(&Agent({-20.0f + 3.0f * static_cast<float>(i), 0, -10}));
    Frames(1);
    for (NavAgent* a : agents) a->SetDestination(a->transform().position() + Vec3{0, 0, 15});
    NavAgent* reset = agents[kBudget];
    NavAgent* disabled = agents[kBudget + 1];
    NavAgent* destroyed = agents[kBudget + 2];
    reset->ResetPath();
    disabled->SetEnabled(false);
    SceneObject::Destroy(&destroyed->gameObject());
    const uint64_t before = nav().pathSearches();
    Frames(2);
    EXPECT_EQ(nav().pathSearches(), before);  // none of the three searched
    EXPECT_FALSE(reset->hasPath());
    EXPECT_FALSE(reset->pathPending());
    EXPECT_FALSE(disabled->pathPending());
    EXPECT_EQ(nav().waitingSearches(), 0u);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(PathSearchBudgetTest, AnAgentAskingWhileSwitchedOffIsNotLeftInTheLine) {
    // Switched off, an agent is out of the system's lists: asked for a destination while others
    // wait, it is planned for at once, so when it goes, no line holds it.
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 2 * kBudget + 2; ++i) agents.push_back(&Agent({-35.0f + 3.0f * static_cast<float>(i), 0, -10}));
    NavAgent& off = Agent({10, 0, -10});
    NavAgent& offNear = Agent({13, 0, -10});
    Frames(1);
    off.SetEnabled(false);
    offNear.SetEnabled(false);
    for (NavAgent* a : agents) a->SetDestination(a->transform().position() + Vec3{0, 0, 15});
    ASSERT_EQ(nav().waitingSearches(), kBudget + 2u);
    EXPECT_TRUE(off.SetDestination({10, 0, 15}));  // behind the wall: a search
    EXPECT_TRUE(offNear.SetDestinationNear({13, 20, -5}, 25.0f, NavMesh::kAllAreas));
    EXPECT_FALSE(off.pathPending());
    EXPECT_FALSE(offNear.pathPending());
    EXPECT_NEAR(off.destination().z, 15.0f, 0.2f);
    EXPECT_NEAR(offNear.destination().z, -5.0f, 0.2f);
    EXPECT_EQ(nav().waitingSearches(), kBudget + 2u);
    SceneObject::Destroy(&off.gameObject());
    SceneObject::Destroy(&offNear.gameObject());
    Frames(2);
    EXPECT_EQ(nav().waitingSearches(), 0u);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(PathSearchBudgetTest, AFailedWaitingSearchKeepsTheOldPath) {
    NavAgent& walker = Agent({0, 0, -20});
    std::vector<NavAgent*> others;
    for (int i = 0; i < kBudget; ++i) others.push_back(&Agent({-20.0f + 4.0f * static_cast<float>(i), 0, 20}));
    Frames(1);
    ASSERT_TRUE(walker.SetDestination({0, 0, 20}));
    for (NavAgent* a : others) a->SetDestination(a->transform().position() + Vec3{0, 0, -30});
    Frames(1);
    for (NavAgent* a : others) a->SetDestination(a->transform().position() + Vec3{5, 0, -30});
    ASSERT_TRUE(walker.SetDestination({500, 0, 500}));  // nowhere near the mesh
    ASSERT_TRUE(walker.pathPending());
    Frames(1);
    EXPECT_FALSE(walker.pathPending());
    EXPECT_TRUE(walker.hasPath());
    EXPECT_NEAR(walker.destination().z, 20.0f, 0.2f);
}

TEST_F(PathSearchBudgetTest, AChasedTargetFarAwayIsPlannedForLessOften) {
    // A target that creeps 2 m: searched for again at once when it is near, followed on the
    // old route when it is 40 m away, and searched for once it has crept far or long enough.
    struct Case {
        const char* what;
        float away;         // metres from the agent to the target
        float creep;        // metres the target moves after the first plan
        float wait;         // seconds before the target moves
        bool searchesAgain;
    } const cases[] = {
        {"near, a 2 m creep", 5.0f, 2.0f, 0.0f, true},
        {"far, a 2 m creep", 40.0f, 2.0f, 0.0f, false},
        {"far, a 5 m creep", 40.0f, 5.0f, 0.0f, true},
        {"far, a 2 m creep after 1.1 s", 40.0f, 2.0f, 1.1f, true},
    };
    for (const Case& c : cases) {
        NavAgent& a = Agent({-20, 0, -3});  // the wall between it and every target
        a.speed = 0.0f;  // it stays where it is, so only the target's distance counts
        Frames(1);
        const Vec3 target = a.transform().position() + Vec3{0, 0, c.away};
        ASSERT_TRUE(a.SetDestination(target)) << c.what;
        RunFor(c.wait, 1.0f / 60.0f);
        const uint64_t before = nav().pathSearches();
        a.SetDestination(target + Vec3{c.creep, 0, 0});
        EXPECT_EQ(nav().pathSearches() > before, c.searchesAgain) << c.what;
        EXPECT_NEAR(a.destination().x, target.x + c.creep, 1e-3f) << c.what << ": the route ends at the target";
        SceneObject::Destroy(&a.gameObject());
        Frames(1);
    }
}

TEST_F(PathSearchBudgetTest, ATargetInPlainSightIsReachedInAStraightLineWithoutASearch) {
    struct Case {
        const char* what;
        Vec3 from, to;
        bool searches;
    } const cases[] = {
        {"open floor, 20 m", {-20, 0, -10}, {0, 0, -10}, false},
        {"open floor, beyond the reach of a straight line", {-45, 0, -40}, {-5, 0, -40}, true},
        {"behind the wall", {-20, 0, -10}, {-20, 0, 10}, true},
        {"on the slab above open floor", {-5, 0, -20}, {15, 3.25f, -20}, true},
    };
    for (const Case& c : cases) {
        NavAgent& a = Agent(c.from);
        a.speed = 0.0f;
        Frames(1);
        const uint64_t before = nav().pathSearches();
        a.SetDestination(c.to);
        EXPECT_EQ(nav().pathSearches() > before, c.searches) << c.what;
        if (!c.searches) {
            ASSERT_EQ(a.pathCorners().size(), 2u) << c.what;
            EXPECT_NEAR(a.destination().x, c.to.x, 1e-3f) << c.what;
            EXPECT_NEAR(a.destination().z, c.to.z, 1e-3f) << c.what;
            EXPECT_NEAR(a.destination().y, 0.0f, 0.2f) << c.what << ": on the floor";
            EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::PathComplete) << c.what;
        }
        SceneObject::Destroy(&a.gameObject());
        Frames(1);
    }
}

TEST_F(PathSearchBudgetTest, ATargetOutOfReachIsNotSearchedForEveryFrame) {
    // The slab is a level of its own: no route leads up to it, a search finds only the floor's
    // nearest point. Asked every frame, the agent searches again only once the plan is old.
    NavAgent& a = Agent({-5, 0, -20});
    Frames(1);
    const Vec3 onSlab{15, 3.25f, -20};
    const uint64_t before = nav().pathSearches();
    a.SetDestination(onSlab);
    ASSERT_EQ(a.pathStatus(), NavMeshPathStatus::PathPartial);
    for (int k = 0; k < 10; ++k) {
        Frames(1);
        a.SetDestination(onSlab + Vec3{0.02f * static_cast<float>(k), 0, 0});
    }
    EXPECT_EQ(nav().pathSearches() - before, 1u) << "ten frames within the replan interval";
    RunFor(0.3f, 1.0f / 60.0f);
    a.SetDestination(onSlab);
    EXPECT_EQ(nav().pathSearches() - before, 2u) << "the plan grew old";
    EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::PathPartial);
}

TEST_F(PathSearchBudgetTest, ATargetOnALevelOutOfReachGetsARouteToBelowIt) {
    // The slab is an island of its own: the route ends on the floor, near the target, and the
    // floor's own targets still get whole routes round the wall.
    NavAgent& a = Agent({-20, 0, -20});
    Frames(1);
    a.SetDestination({15, 3.25f, -20});
    EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(std::hypot(a.destination().x - 15.0f, a.destination().z + 20.0f), 10.0f) << "35 m from the start";
    EXPECT_NEAR(a.destination().y, 0.0f, 0.2f) << "on the floor";
    a.ResetPath();
    a.SetDestination({-20, 0, 20});
    EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(a.pathCorners().size(), 2u) << "round the wall";
}

}  // namespace
