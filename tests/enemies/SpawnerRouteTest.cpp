// The wave spawner, closed routes, the route tracker and the stand-alone waypoint rider.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "enemies/SpwanerAi.h"
#include "enemies/WaypointCircuitAI.h"
#include "enemies/WaypointProgressTrackerAI.h"
#include "enemies/WaypointRider.h"
#include "engine/storage/Settings.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using game::SpwanerAi;
using game::WaypointCircuitAI;
using game::WaypointProgressTrackerAI;
using testing_support::EngineTest;

namespace {

// Records which template an enemy came from.
class Kind : public Component {
public:
    // Set by each enemy template to its position in the spawner's Enemies list; -1 means no
    // template filled it in.
    int index = -1;
};

// A square route of side `side` starting at `origin`, clockwise seen from above.
WaypointCircuitAI& SquareRoute(Scene& s, const std::string& name, const Vec3& origin, float side,
                               Transform* parent = nullptr) {
    SceneObject* route = s.CreateObject(name, parent);
    auto& circuit = route->AddComponent<WaypointCircuitAI>();
    const Vec3 corners[] = {{0, 0, 0}, {side, 0, 0}, {side, 0, side}, {0, 0, side}};
    int k = 0;
    for (const Vec3& c : corners) {
        // List order is travel order, so the corners must go in as they follow each other around
        // the square. With side 10 the waypoints lie at route distances 0, 10, 20 and 30, and the
        // closing edge brings the loop to 40.
        SceneObject* wp = s.CreateObject(name + " wp" + std::to_string(k++), &route->transform());
        wp->transform().SetPosition(origin + c);
        circuit.waypointList.items.emplace_back(&wp->transform());
    }
    return circuit;
}

// Build makes the whole scene and runs one frame, after which the first wave is already out. Tests
// then read the enemies back through Spawned and PointAt, and call Spwan themselves only for a
// second wave.
class SpawnerTest : public EngineTest {
protected:
    SpwanerAi* spawner = nullptr;
    // Parallel to routes: the same index i names a spawn point and the route that starts on it,
    // which is what lets a test look up the expected route from an enemy's position.
    std::vector<Transform*> points;
    std::vector<WaypointCircuitAI*> routes;

    // A spawner with `pointCount` spawn points, a route per point and seven enemy kinds, every
    // kind carrying a tracker so that a wrongly handed route would show.
    void Build(int pointCount, int mode) {
        // Must be stored before the scene runs, because the spawner has already acted on it by the
        // time Build returns: 0 gives a wave, 1 gives none.
        Settings::SetInt("Mode", mode);
        MakeScene([&](Scene& s) {
            SceneObject* m = s.CreateObject("Manager");
            SceneObject* spawnParent = s.CreateObject("SpawnPoints");
            SceneObject* routeParent = s.CreateObject("Routes");
            for (int i = 0; i < pointCount; ++i) {
                SceneObject* p = s.CreateObject("Point" + std::to_string(i), &spawnParent->transform());
                // Spacing of 20 keeps the points apart for PointAt and clear of the neighbouring
                // 5-unit routes. The yaw of 10 degrees per index gives each point its own rotation
                // to check, e.g. 30 for point 3; with 12 points the largest is 110, so no angle
                // wraps.
                p->transform().SetPosition({i * 20.0f, 0, 0});
                p->transform().SetEulerAngles({0, i * 10.0f, 0});
                points.push_back(&p->transform());
                routes.push_back(
                    &SquareRoute(s, "Route" + std::to_string(i), {i * 20.0f, 0, 0}, 5, &routeParent->transform()));
            }
            spawner = &m->AddComponent<SpwanerAi>();
            spawner->SpawmPointsParenet = spawnParent;
            spawner->WaypointParent = routeParent;
            for (int k = 0; k < 7; ++k)
                spawner->Enemies.push_back(MakePrefab("Enemy" + std::to_string(k), [k](Scene& sc) {
                    // k is captured by value, so each template keeps its own number however late
                    // its builder runs.
                    SceneObject* e = sc.CreateObject("Enemy" + std::to_string(k));
                    e->AddComponent<Kind>().index = k;
                    e->AddComponent<WaypointProgressTrackerAI>();
                    return e;
                }));
        });
        // Lets the spawner start, so the first wave exists when the test body continues.
        Frames(1);
    }

    // Counts what stands in the scene now, so waves add up: 10 enemies after the first, 20 after
    // the second.
    std::vector<Kind*> Spawned() { return scene().FindObjectsOfType<Kind>(); }
    // Index of the spawn point at p, or -1 if none lies within 1e-4. Callers must rule out -1
    // before using the result as an index.
    int PointAt(const Vec3& p) const {
        for (size_t i = 0; i < points.size(); ++i)
            if (Distance(points[i]->position(), p) < 1e-4f) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(SpawnerTest, StoryModeSpawnsNothing) {
    Build(12, 1);
    EXPECT_TRUE(Spawned().empty());
    EXPECT_EQ(spawner->CountSpwaned, 0);
}

TEST_F(SpawnerTest, WaveIsTenEnemiesOnTenDistinctPointsWithRoutesOnlyForKindsFourToSix) {
    // Twelve points for a wave of ten leave two free, so the spawner has to choose and the marks
    // can be told from a fully used array.
    Build(12, 0);
    std::vector<Kind*> enemies = Spawned();
    ASSERT_EQ(enemies.size(), 10u);
    EXPECT_EQ(spawner->CountSpwaned, 10);
    std::set<int> used;
    int routed = 0;
    for (Kind* e : enemies) {
        int point = PointAt(e->transform().position());
        // An assertion rather than an expectation, since -1 would go on to index SpwanedArray and
        // routes.
        ASSERT_GE(point, 0) << "every enemy stands on a spawn point";
        // insert reports false in second when the point was already taken by an earlier enemy.
        EXPECT_TRUE(used.insert(point).second) << "two enemies on point " << point;
        EXPECT_EQ(spawner->SpwanedArray[point], 1);
        EXPECT_NEAR(e->transform().eulerAngles().y, point * 10.0f, 1e-3f) << "with the point's rotation";
        auto* tracker = e->gameObject().GetComponent<WaypointProgressTrackerAI>();
        if (e->index >= 4) {
            EXPECT_EQ(tracker->circuit.Get(), routes[point]) << "kind " << e->index << " gets its own point's route";
            ++routed;
        } else {
            EXPECT_FALSE(tracker->circuit) << "kind " << e->index << " has no route";
        }
    }
    int marked = 0;
    // The loop above showed that each enemy's own point is marked; a total of exactly 10 adds that
    // neither of the two empty points is.
    for (int f : spawner->SpwanedArray) marked += f;
    EXPECT_EQ(marked, 10);

    // The kill objective frees the points and asks for the next wave.
    std::fill(spawner->SpwanedArray.begin(), spawner->SpwanedArray.end(), 0);
    // Both the marks and the counter are reset; with the old marks left in place only two of the
    // twelve points would be free. The first ten enemies stay in the scene, hence 20 below.
    spawner->CountSpwaned = 0;
    spawner->Spwan();
    EXPECT_EQ(Spawned().size(), 20u);
}

TEST_F(SpawnerTest, FewerPointsThanAWavePlacesWhatFitsWarnsOnceAndReturns) {
    // Six points cannot hold ten enemies, so the search for a free point has to end once all are
    // taken. A spawner that kept looking would hang here.
    Build(6, 0);
    EXPECT_EQ(Spawned().size(), 6u);
    EXPECT_EQ(spawner->CountSpwaned, 6);
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 1);

    std::fill(spawner->SpwanedArray.begin(), spawner->SpwanedArray.end(), 0);
    spawner->CountSpwaned = 0;
    spawner->Spwan();
    EXPECT_EQ(Spawned().size(), 12u);
    // The second wave ran short as well, as the 12 enemies show, yet the warning count has not
    // moved.
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 1) << "the warning is written once";
}

// --- Routes ---

class RouteTest : public EngineTest {
protected:
    WaypointCircuitAI* route = nullptr;
    void SetUp() override {
        MakeScene([&](Scene& s) { route = &SquareRoute(s, "Route", {0, 0, 0}, 10); });
    }
};

TEST_F(RouteTest, LoopStartsAndEndsAtTheFirstWaypointAndWraps) {
    // Both styles must agree on start, length and wrapping; SCOPED_TRACE names the style in a
    // failure message.
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "straight");
        route->smoothRoute = smooth;
        Vec3 start = route->GetRoutePosition(0.0f);
        EXPECT_NEAR(Distance(start, {0, 0, 0}), 0.0f, 1e-4f);
        // Four edges of 10. The value is the same for the smooth style, so distance is measured
        // along the straight edges and not along the curve.
        EXPECT_FLOAT_EQ(route->Length, 40.0f);
        EXPECT_NEAR(Distance(route->GetRoutePosition(route->Length), {0, 0, 0}), 0.0f, 1e-4f);
        // Distances wrap in both directions: 47 - 40 = 7, and -3 + 40 = 37. The negative case
        // needs its own check because a plain remainder in C++ would keep the minus sign.
        EXPECT_NEAR(Distance(route->GetRoutePosition(47.0f), route->GetRoutePosition(7.0f)), 0.0f, 1e-4f);
        EXPECT_NEAR(Distance(route->GetRoutePosition(-3.0f), route->GetRoutePosition(37.0f)), 0.0f, 1e-4f);
    }
}

TEST_F(RouteTest, BothStylesPassThroughEveryWaypointOnlyStraightStaysOnTheEdges) {
    const Vec3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    for (bool smooth : {false, true}) {
        route->smoothRoute = smooth;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Distance(route->GetRoutePosition(k * 10.0f), corners[k]), 0.0f, 1e-4f)
                << (smooth ? "smooth" : "straight") << " at waypoint " << k;
    }
    route->smoothRoute = false;
    EXPECT_NEAR(Distance(route->GetRoutePosition(5.0f), {5, 0, 0}), 0.0f, 1e-4f);
    WaypointCircuitAI::RoutePoint p = route->GetRoutePoint(5.0f);
    EXPECT_NEAR(Distance(p.direction, {1, 0, 0}), 0.0f, 1e-4f);

    route->smoothRoute = true;
    Vec3 curved = route->GetRoutePosition(5.0f);
    // Worked with the uniform Catmull-Rom formula, the midpoint of the first edge is (-P0 + 9 P1 +
    // 9 P2 - P3) / 16 with P0 = (0,0,10) and P3 = (10,0,10). That gives x = (90 - 10) / 16 = 5 and
    // z = -20 / 16 = -1.25, outside the square.
    EXPECT_NEAR(curved.x, 5.0f, 1e-4f);
    EXPECT_LT(curved.z, -0.1f) << "the spline bows outward between corners";
    // Evenly spaced points on a line must give plain interpolation: halfway between the second and
    // third is 1.5.
    EXPECT_EQ(WaypointCircuitAI::CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.5f), Vec3(1.5f, 0, 0));
}

TEST_F(RouteTest, RouteWithOneWaypointAnswersSafelyAndSaysWhy) {
    testing_support::ExpectErrorLine("Route Short needs at least two waypoints");
    SceneObject* o = scene().CreateObject("Short");
    SceneObject* wp = scene().CreateObject("Only");
    // Away from the origin, so that returning the lone waypoint cannot be mistaken for a default
    // zero vector.
    wp->transform().SetPosition({3, 0, 3});
    auto& shortRoute = o->AddComponent<WaypointCircuitAI>();
    shortRoute.waypointList.items.emplace_back(&wp->transform());
    EXPECT_EQ(shortRoute.GetRoutePosition(5.0f), Vec3(3, 0, 3));
    EXPECT_EQ(log_.Count(LogLevel::Error, "Route Short needs at least two waypoints"), 1);
}

// --- Tracker ---

class TrackerTest : public RouteTest {
protected:
    WaypointProgressTrackerAI* tracker = nullptr;
    SceneObject* enemy = nullptr;
    void SetUp() override {
        // The base set-up has to come first: it creates the scene the enemy is put in and the
        // route the tracker is given.
        RouteTest::SetUp();
        enemy = scene().CreateObject("Walker");
        tracker = &enemy->AddComponent<WaypointProgressTrackerAI>();
        tracker->circuit = route;
    }
};

TEST_F(TrackerTest, StillEnemyKeepsItsProgressAndTheTargetFiveUnitsAhead) {
    route->smoothRoute = false;  // straight edges keep the progress point on the enemy's line
    Frames(10);
    ASSERT_TRUE(tracker->target);
    EXPECT_EQ(tracker->target->name(), "Walker Waypoint Target");
    EXPECT_FLOAT_EQ(tracker->progressDistance, 0.0f);
    EXPECT_FLOAT_EQ(tracker->speed, 0.0f);
    EXPECT_NEAR(Distance(tracker->target->position(), route->GetRoutePosition(5.0f)), 0.0f, 1e-4f);

    // Once the enemy is past the progress point, progress creeps toward it, never beyond.
    enemy->transform().SetPosition({3, 0, 0});
    Frames(1);
    // The first frame closes half of the 3-unit gap: 0 + 0.5 * 3 = 1.5. Halving again gives 2.25,
    // then 2.625, which nears 3 without passing it.
    EXPECT_FLOAT_EQ(tracker->progressDistance, 1.5f);
    Frames(30);
    EXPECT_GT(tracker->progressDistance, 2.9f);
    EXPECT_LE(tracker->progressDistance, 3.0f);
    // The look-ahead is 5 units plus a tenth of the speed, added to the progress. At progress 3
    // and speed 0 the target would sit at route distance 8.
    EXPECT_NEAR(Distance(tracker->target->position(),
                         route->GetRoutePosition(tracker->progressDistance + 5.0f + 0.1f * tracker->speed)),
                0.0f, 1e-3f);
}

TEST_F(TrackerTest, PointToPointTakesTheNextWaypointWithinTheThreshold) {
    tracker->progressStyle = WaypointProgressTrackerAI::ProgressStyle::PointToPoint;
    Frames(1);
    EXPECT_EQ(tracker->progressNum, 1) << "the enemy stands on waypoint 0";
    EXPECT_EQ(tracker->target->position(), Vec3(10, 0, 0));
    // The enemy is still 10 units from waypoint 1, so more frames alone must not advance the
    // index.
    Frames(3);
    EXPECT_EQ(tracker->progressNum, 1);
    // About 1.41 units from waypoint 1 at (10, 0, 0): near enough to count as reached without
    // standing on it.
    enemy->transform().SetPosition({9, 0, 1});
    Frames(1);
    EXPECT_EQ(tracker->progressNum, 2);
    EXPECT_EQ(tracker->target->position(), Vec3(10, 0, 10));
}

TEST_F(TrackerTest, WithoutARouteTheTargetStaysWhereItIs) {
    // The target exists even with no route, which the next lines depend on. It is then moved to an
    // arbitrary spot so that any write by the tracker would show.
    tracker->circuit = nullptr;
    Frames(1);
    tracker->target->SetPosition({7, 7, 7});
    Frames(5);
    EXPECT_EQ(tracker->target->position(), Vec3(7, 7, 7));
}

// --- Rider ---

TEST_F(RouteTest, RiderDestroysItselfAtTheLastWaypoint) {
    // The rider is handed no reference to this path and finds it by itself, so check its lookup
    // before renaming these objects.
    SceneObject* path = scene().CreateObject("Waypoints");
    for (int k = 1; k <= 2; ++k)
        scene().CreateObject("wp" + std::to_string(k), &path->transform())->transform().SetPosition({0, 0, k * 2.0f});
    SceneObject* rider = scene().CreateObject("Rider");
    auto& r = rider->AddComponent<game::WaypointRider>();
    // At 5 units a second the rider is near z = 1.5 after 0.3 s and needs about 0.8 s to reach the
    // last waypoint at z = 4.
    r.movementSpeed = 5.0f;
    // Turns false once the object is destroyed. The raw rider pointer must not be used after the
    // second run.
    Ref<SceneObject> alive = rider;
    RunFor(0.3f);
    EXPECT_TRUE(alive) << "still on its way";
    EXPECT_GT(rider->transform().position().z, 1.0f);
    RunFor(2.0f);
    EXPECT_FALSE(alive);
}

}  // namespace
