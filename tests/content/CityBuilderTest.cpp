// The city builder: static geometry on the layout's layers, a navigation mesh over the streets
// and squares, the same city every time, sky, fog and sun.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "content/CityBuilder.h"
#include "content/CityLayout.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using content::CityLayout;

namespace {

// Builds the whole city into a scene for each test and compares it with the plan in CityLayout.
// Colliders are counted by layer, walls are probed with rays, and the streets are queried through
// the navigation mesh. The last test builds a second city and compares the two as text through
// Digest. `city` holds the result of the build in SetUp, and that last test does not update it.
class CityBuilderTest : public testing_support::EngineTest {
protected:
    content::City city;
    void SetUp() override {
        MakeScene([&](Scene& s) { city = content::BuildCity(s); });
        Frames(1);
    }
    // One line per collider: object, layer, world centre: what a second build must repeat.
    static std::string Digest(Scene& s) {
        // The lines follow the order in which the colliders are found, so a second build must
        // match in order as well as in content. Numbers are written with the stream's default six
        // significant digits: 123.4567 becomes 123.457, and smaller differences do not show.
        std::ostringstream out;
        for (BoxCollider* box : s.FindObjectsOfType<BoxCollider>()) {
            // The box's centre is local to its object, so it is taken to world space; a moved or
            // turned object then changes the digest too.
            const Vec3 c = box->transform().TransformPoint(box->center);
            out << box->gameObject().name() << ' ' << box->gameObject().layer() << ' ' << c.x << ',' << c.y << ','
                << c.z << ' ' << box->size.x << ',' << box->size.y << ',' << box->size.z << '\n';
        }
        return out.str();
    }
};

TEST_F(CityBuilderTest, EverySolidIsStaticAndBuildingsKeepTheLayoutsLayers) {
    int solids = 0, cling = 0, walkSkins = 0;
    for (BoxCollider* box : scene().FindObjectsOfType<BoxCollider>()) {
        ++solids;
        EXPECT_TRUE(box->gameObject().isStatic()) << box->gameObject().name();
        EXPECT_FALSE(box->isTrigger) << box->gameObject().name();
        if (box->gameObject().layer() == 15) ++cling;
        if (box->gameObject().layer() == 11) ++walkSkins;
    }
    EXPECT_EQ(solids, city.solidCount);
    int layoutCling = 0, layoutWalk = 0;
    for (const content::CityBuilding& b : CityLayout::Get().buildings()) {
        if (b.layer == 15) ++layoutCling;
        if (b.layer == 11) ++layoutWalk;
        SceneObject* o = scene().Find(b.name);
        ASSERT_NE(o, nullptr) << b.name;
        EXPECT_NE(o->GetComponent<MeshRenderer>(), nullptr) << b.name;
    }
    // Each layer 15 building accounts for one collider on that layer, while a layer 11 building
    // accounts for four, one per face. Two walk-up walls must therefore give eight. These are
    // totals over the city, not checks of single buildings.
    EXPECT_EQ(cling, layoutCling);
    EXPECT_EQ(walkSkins, 4 * layoutWalk) << "a walkable skin on each face of every walk-up wall";
    ASSERT_NE(city.wallOrientation, nullptr);
    // On a walk-up wall's west face the hero's up is the face's normal.
    EXPECT_LT(Distance(city.wallOrientation->transform().up(), Vec3::Left()), 1e-4f);
}

TEST_F(CityBuilderTest, WalkUpWallsCatchTheHeroOnEveryFace) {
    for (const content::CityBuilding& b : CityLayout::Get().buildings()) {
        if (b.layer != 11) continue;
        const Vec3 mid{b.center.x, 1.0f, b.center.z};
        for (Vec3 side : {Vec3::Left(), Vec3::Right(), Vec3::Back(), Vec3::Forward()}) {
            // The dot product with an axis direction picks the size along that axis: for Left or
            // Right it is size.x, and the absolute value drops the sign.
            const float half = std::fabs(Dot(side, b.size)) * 0.5f;
            RaycastHit hit;
            // The ray starts 2 m outside the expected face and reaches 3 m, ending 1 m behind it.
            // For a wall 20 m wide, it runs from 12 m to 9 m from the centre, with the face at 10.
            ASSERT_TRUE(Physics::Raycast(mid + side * (half + 2.0f), -side, hit, 3.0f)) << b.name << side;
            EXPECT_EQ(hit.transform->gameObject().layer(), 11) << b.name << side;
            EXPECT_LT(Distance(hit.normal, side), 1e-3f) << b.name << side;
        }
    }
}

TEST_F(CityBuilderTest, TheNavigationMeshCoversStreetsAndSquares) {
    NavigationSystem* nav = NavMesh::System();
    ASSERT_NE(nav, nullptr);
    // The mesh must be built before the queries below can find anything on it.
    ASSERT_TRUE(nav->EnsureBuilt());
    const CityLayout& layout = CityLayout::Get();
    // The bounds are inclusive because streets run on both sides of the blocks: n rows have n + 1
    // crossings.
    for (int i = 0; i <= layout.rows(); ++i) {
        for (int j = 0; j <= layout.cols(); ++j) {
            NavMeshHit hit;
            const Vec3 p = layout.Intersection(i, j);
            ASSERT_TRUE(NavMesh::SamplePosition(p, hit, 1.0f)) << i << "," << j;
            EXPECT_LT(std::fabs(hit.position.y), 0.5f) << "on the street, not a roof";
        }
    }
    for (const content::CityBlock& b : layout.blocks()) {
        if (b.kind != 'S') continue;
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition(b.center + Vec3{10, 0, 10}, hit, 1.0f)) << "square " << b.row << b.col;
    }
    // Corner to corner along the streets.
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(layout.Intersection(0, 0), layout.Intersection(layout.rows(), layout.cols()),
                                       NavMesh::kAllAreas, path));
    // A complete path shows that both corners lie on one connected part of the mesh; samples at
    // single points could not show that.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

TEST_F(CityBuilderTest, TheSameCityEveryTimeWithSkyFogAndSun) {
    // Taken before MakeScene, because scene() refers to the second city afterwards.
    const std::string first = Digest(scene());
    MakeScene([](Scene& s) { content::BuildCity(s); });
    Frames(1);
    EXPECT_EQ(Digest(scene()), first);

    RenderSettings& rs = RenderSettings::Of(scene());
    EXPECT_TRUE(rs.fog);
    EXPECT_GT(rs.fogEndDistance, rs.fogStartDistance);
    EXPECT_NE(scene().FindObjectOfType<Light>(), nullptr);
}

}  // namespace
