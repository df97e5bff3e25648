// Ray casts, sphere casts and overlap spheres: layer masks, triggers, start overlaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/MeshCollider.h"
#include "tests/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {

std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->name());
    std::sort(out.begin(), out.end());
    return out;
}

// Along +Z from the origin: a trigger at z=3 (layer 5), a wall at z=6 (layer 9), a wall at
// z=9 on "Ignore Raycast" (layer 2), and a wall at z=12 (layer 11).
class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        MakeScene([](Scene& s) {
            Box(s, "Zone", {0, 0, 3}, {2, 2, 0.5f}, 5, true);
            Box(s, "Enemy", {0, 0, 6}, {2, 2, 0.5f}, 9);
            Box(s, "Hidden", {0, 0, 9}, {2, 2, 0.5f}, 2);
            Box(s, "Wall", {0, 0, 12}, {2, 2, 0.5f}, 11);
        });
    }
};

TEST_F(QueryTest, RaycastReportsTheNearestColliderOnTheMask) {
    struct Case {
        LayerMask mask;
        QueryTriggerInteraction triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "Zone", 2.75f},
        {Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Enemy", 5.75f},
        {LayerBit(5), QueryTriggerInteraction::Collide, "Zone", 2.75f},
        {LayerBit(5), QueryTriggerInteraction::Ignore, nullptr, 0},
        {LayerBit(11), QueryTriggerInteraction::UseGlobal, "Wall", 11.75f},
        {LayerBit(2) | LayerBit(11), QueryTriggerInteraction::UseGlobal, "Hidden", 8.75f},
        {LayerBit(3), QueryTriggerInteraction::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast({0, 0, 0}, Vec3::Forward(), hit, 100.0f, c.mask, c.triggers);
        SCOPED_TRACE(c.expected ? c.expected : "none");
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        EXPECT_EQ(hit.transform, &hit.collider->transform());
    }
    // Reach limits the ray.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), 2.0f));
    // The global switch decides for UseGlobal.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), hit));
    EXPECT_EQ(hit.collider->name(), "Enemy");
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    auto hits = Physics::RaycastAll({0, 0, 0}, Vec3::Forward(), 100.0f, Physics::kAllLayers);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.collider->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Enemy", "Hidden", "Wall"}));
}

TEST_F(QueryTest, SphereCastUsesMaskAndTriggerOption) {
    RaycastHit hit;
    // A sphere of radius 0.5 passing 1.3 m beside the boxes' centre line still clips them.
    ASSERT_TRUE(Physics::SphereCast({1.3f, 0, 0}, 0.5f, Vec3::Forward(), hit, 100.0f, LayerBit(9)));
    EXPECT_EQ(hit.collider->name(), "Enemy");
    EXPECT_NEAR(hit.point.x, 1.0f, 0.05f);
    EXPECT_GT(hit.distance, 5.0f);
    EXPECT_LT(hit.distance, 5.75f);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vec3::Forward(), hit, 100.0f, Physics::kAllLayers,
                                    QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->name(), "Zone");
    EXPECT_NEAR(hit.distance, 2.25f, 0.01f);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vec3::Forward(), hit, 100.0f, Physics::kAllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Enemy");
    EXPECT_FALSE(Physics::SphereCast({3, 0, 0}, 0.5f, Vec3::Forward(), hit, 100.0f, Physics::kAllLayers));
}

TEST_F(QueryTest, SphereCastsFromEverySideMeetTheFirstSolidOnTheirWay) {
    // Along each axis both ways, across the line of boxes slantwise and between two of them.
    struct Case {
        Vec3 from, direction;
        float radius;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {{-10, 0, 6}, {1, 0, 0}, 0.5f, "Enemy", 8.5f},
        {{10, 0, 6}, {-1, 0, 0}, 0.5f, "Enemy", 8.5f},
        {{0, 10, 12}, {0, -1, 0}, 0.5f, "Wall", 8.5f},
        {{0, -10, 12}, {0, 1, 0}, 0.5f, "Wall", 8.5f},
        {{0, 0, 20}, {0, 0, -1}, 0.5f, "Wall", 7.25f},
        {{-6, 0, 0}, {s, 0, s}, 0.2f, "Enemy", -1.0f},
        {{6, 0, 0}, {-s, 0, s}, 0.2f, "Enemy", -1.0f},
        {{-6, 0, 4.5f}, {1, 0, 0}, 0.2f, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = Physics::SphereCast(c.from, c.radius, c.direction, hit, 100.0f, LayerBit(9) | LayerBit(11));
        SCOPED_TRACE(testing::Message() << c.from.x << ", " << c.from.y << ", " << c.from.z);
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->name(), c.expected);
        if (c.distance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        }
    }
}

TEST_F(QueryTest, OverlapSphereReturnsEachColliderOnceByMask) {
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 4.5f}, 2.0f)), (std::vector<std::string>{"Enemy", "Zone"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 4.5f}, 2.0f, Physics::kAllLayers, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"Enemy"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 4.5f}, 2.0f, LayerBit(5))), (std::vector<std::string>{"Zone"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 4.5f}, 1.0f).empty()) << "between the boxes";
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 100.0f)),
              (std::vector<std::string>{"Enemy", "Hidden", "Wall", "Zone"}));
    // A sphere inside a box overlaps it.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 12}, 0.1f)), (std::vector<std::string>{"Wall"}));
    std::vector<Collider*> reused;
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 6}, 0.5f, reused, LayerBit(9)), 1);
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 6}, 0.5f, LayerBit(9)));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 6}, 0.5f, LayerBit(11)));
}

TEST_F(QueryTest, QueriesSeeTransformMovesAndDisabledCollidersAtOnce) {
    SceneObject* wall = Scene::Active()->Find("Wall");
    wall->transform().SetPosition({0, 0, 20});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), hit, 100.0f, LayerBit(11)));
    EXPECT_NEAR(hit.distance, 19.75f, 1e-3f);
    wall->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), 100.0f, LayerBit(11)));
    // Layer changes count too.
    Scene::Active()->Find("Enemy")->SetLayer(12);
    Steps(1);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), 100.0f, LayerBit(9)));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), 100.0f, LayerBit(12)));
}

TEST_F(PhysicsTest, CastsStartingInsideAColliderIgnoreIt) {
    SceneObject* hero = nullptr;
    MakeScene([&](Scene& s) {
        Floor(s);
        hero = s.CreateObject("Hero");
        auto& cap = hero->AddComponent<CapsuleCollider>();
        cap.center = {0, 1, 0};
        cap.radius = 0.4f;
        hero->AddComponent<RigidBody>().constraints = kFreezeRotation;
        Box(s, "Ceiling", {0, 3, 0}, {4, 0.2f, 4});
    });
    Seconds(0.5f);
    // The ground probe: down from inside the capsule finds the floor, not the capsule.
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0.5f, 0}, 0.2f, Vec3::Down(), hit, 1.0f, Physics::kAllLayers));
    EXPECT_EQ(hit.collider->name(), "Floor");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 0.3f, 0.01f);
    // The headroom check: up from inside finds the ceiling.
    ASSERT_TRUE(Physics::SphereCast({0, 0.2f, 0}, 0.2f, Vec3::Up(), hit, 3.0f, Physics::kAllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Ceiling");
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vec3::Up(), hit, 5.0f));
    EXPECT_EQ(hit.collider->name(), "Ceiling");
    EXPECT_NEAR(hit.point.y, 2.9f, 1e-3f);
}

TEST_F(PhysicsTest, MeshColliderIsStaticGround) {
    SceneObject* ball = nullptr;
    MakeScene([&](Scene& s) {
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        SceneObject* ground = s.CreateObject("Ground");
        ground->transform().SetPosition({0, 1, 0});
        ground->AddComponent<MeshCollider>().mesh = mesh;
        ball = Ball(s, "Ball", {0, 3, 0});
    });
    Seconds(2.0f);
    EXPECT_NEAR(ball->transform().position().y, 1.5f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 5, 5}, Vec3::Down(), hit));
    EXPECT_EQ(hit.collider->name(), "Ground");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

}  // namespace

namespace {

// Many colliders on the mask take the broadphase route; few are tested one by one. Both agree.
TEST_F(PhysicsTest, OverlapSphereGivesTheSameAnswerForCrowdedAndSparseLayers) {
    MakeScene([](Scene& s) {
        for (int i = 0; i < 60; ++i) {
            bool trigger = i % 3 == 0;
            Box(s, "Crowd" + std::to_string(i), {static_cast<float>(i) * 2.0f, 0, 0}, {1, 1, 1}, 4, trigger);
        }
        for (int i = 0; i < 6; ++i) {
            bool trigger = i % 3 == 0;
            Box(s, "Few" + std::to_string(i), {static_cast<float>(i) * 2.0f, 0, 5}, {1, 1, 1}, 6, trigger);
        }
        // A body on the crowded layer: both of its parts reach into the sphere, each listed once.
        SceneObject* body = Ball(s, "Body", {20, 3, 0}, 4);
        body->AddComponent<BoxCollider>().center = {0, -0.5f, 0};
        body->GetComponent<RigidBody>()->isKinematic = true;
    });
    // Spheres of radius 3 around x = 20: boxes at x = 18, 20, 22 (and 17.5..22.5 edges).
    auto crowd = Names(Physics::OverlapSphere({20, 0, 0}, 2.6f, LayerBit(4)));
    EXPECT_EQ(crowd, (std::vector<std::string>{"Body", "Body", "Crowd10", "Crowd11", "Crowd9"}));
    crowd = Names(Physics::OverlapSphere({20, 0, 0}, 2.6f, LayerBit(4), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(crowd, (std::vector<std::string>{"Body", "Body", "Crowd10", "Crowd11"}));
    auto few = Names(Physics::OverlapSphere({4, 0, 5}, 2.6f, LayerBit(6)));
    EXPECT_EQ(few, (std::vector<std::string>{"Few1", "Few2", "Few3"}));
    few = Names(Physics::OverlapSphere({4, 0, 5}, 2.6f, LayerBit(6), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(few, (std::vector<std::string>{"Few1", "Few2"}));
    EXPECT_TRUE(Physics::CheckSphere({4, 0, 5}, 0.2f, LayerBit(6)));
    EXPECT_FALSE(Physics::CheckSphere({5, 0, 5}, 0.2f, LayerBit(6)));
    EXPECT_TRUE(Physics::CheckSphere({40, 0, 0}, 0.2f, LayerBit(4)));
    EXPECT_FALSE(Physics::CheckSphere({41, 0, 0}, 0.2f, LayerBit(4)));
}

}  // namespace

namespace {

// A layer with more colliders than are tested one by one is searched in its own tree; a huge
// layer that is most of the world, through the broadphase. Either way the answer is the
// colliders the sphere touches, found again after they move, leave or change layer; and the tree
// route keeps the one-by-one route's order (the layer's list).
class CrowdedLayerQueryTest : public PhysicsTest {
protected:
    static constexpr int kLayer = 4;
    static constexpr int kMembers = 48;  // more than the one-by-one limit

    // Members: unit boxes on a 12 x 4 grid, 3 m apart (with `bulk` more far off on the layer);
    // scenery: `others` boxes far off on layer 0.
    void Build(int others, int bulk = 0) {
        MakeScene([others, bulk](Scene& s) {
            for (int i = 0; i < bulk; ++i)
                Box(s, "B" + std::to_string(i), {-500.0f - static_cast<float>(i % 30) * 4, 0, static_cast<float>(i / 30) * 4},
                    {1, 1, 1}, kLayer);
            for (int i = 0; i < kMembers; ++i)
                Box(s, "M" + std::to_string(i), {3.0f * static_cast<float>(i % 12), 0, 3.0f * static_cast<float>(i / 12)},
                    {1, 1, 1}, kLayer, i % 5 == 0);
            for (int i = 0; i < others; ++i)
                Box(s, "S" + std::to_string(i), {500.0f + static_cast<float>(i % 20) * 4, 0, static_cast<float>(i / 20) * 4},
                    {1, 1, 1}, 0);
        });
    }
    // The members a sphere at `c` of radius `r` touches, by the boxes' own geometry, in creation
    // order (the layer's list while nothing left it).
    std::vector<std::string> Expected(Vec3 c, float r, bool triggers) {
        std::vector<std::string> out;
        for (int i = 0; i < kMembers; ++i) {
            SceneObject* o = scene().Find("M" + std::to_string(i));
            if (!o || o->layer() != kLayer || (!triggers && i % 5 == 0)) continue;
            const Vec3 p = o->transform().position();
            const Vec3 d{std::max(std::fabs(c.x - p.x) - 0.5f, 0.0f), std::max(std::fabs(c.y - p.y) - 0.5f, 0.0f),
                         std::max(std::fabs(c.z - p.z) - 0.5f, 0.0f)};
            if (d.Magnitude() <= r) out.push_back(o->name());
        }
        return out;
    }
    static std::vector<std::string> InOrder(const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->name());
        return out;
    }
    void ExpectAnswers(bool ordered) {
        const struct {
            Vec3 center;
            float radius;
        } spheres[] = {{{0, 0, 0}, 0.2f}, {{4.5f, 0, 1.5f}, 2.2f}, {{15, 0, 4.5f}, 6.0f}, {{40, 0, 40}, 3.0f}, {{16, 0, 5}, 100.0f}};
        for (const auto& q : spheres)
            for (bool triggers : {true, false}) {
                SCOPED_TRACE(::testing::Message() << q.center << " r " << q.radius << (triggers ? " with" : " without")
                                                  << " triggers");
                std::vector<Collider*> found;
                Physics::OverlapSphere(q.center, q.radius, found, LayerBit(kLayer),
                                       triggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore);
                std::vector<std::string> got = InOrder(found), want = Expected(q.center, q.radius, triggers);
                if (!ordered) {
                    std::sort(got.begin(), got.end());
                    std::sort(want.begin(), want.end());
                }
                EXPECT_EQ(got, want);
                EXPECT_EQ(Physics::CheckSphere(q.center, q.radius, LayerBit(kLayer),
                                               triggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore),
                          !want.empty());
            }
    }
};

TEST_F(CrowdedLayerQueryTest, ASmallPartOfTheWorldIsSearchedInItsOwnTreeInTheListsOrder) {
    Build(400);
    ExpectAnswers(true);
    // Members move (some far past the tree's margin), one leaves, one changes layer, one comes.
    scene().Find("M7")->transform().SetPosition({4.6f, 0, 1.0f});
    scene().Find("M30")->transform().SetPosition({14.0f, 0.3f, 5.0f});
    SceneObject::Destroy(scene().Find("M13"));
    scene().Find("M20")->SetLayer(0);
    Frames(1);
    ExpectAnswers(false);  // the lists' order changed: the sets are compared
    SceneObject* late = Box(scene(), "M47", {4.5f, 0, 2.0f}, {1, 1, 1}, kLayer);
    late->SetName("Late");
    std::vector<Collider*> found;
    Physics::OverlapSphere({4.5f, 0, 2.0f}, 0.1f, found, LayerBit(kLayer));
    EXPECT_EQ(InOrder(found), std::vector<std::string>{"Late"});
}

TEST_F(CrowdedLayerQueryTest, AHugeLayerThatIsMostOfTheWorldIsSearchedThroughTheBroadphase) {
    Build(20, 600);
    ExpectAnswers(false);
    scene().Find("M7")->transform().SetPosition({4.6f, 0, 1.0f});
    Frames(1);
    ExpectAnswers(false);
}

}  // namespace
