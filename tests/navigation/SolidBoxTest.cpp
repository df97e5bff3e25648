// Static boxes are solid for the navigation mesh: the floor inside a closed building is not
// walkable (it once read as open floor with the building's height above it), while its roof and
// the street around it are.
#include <gtest/gtest.h>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

void StaticBox(Scene& s, const std::string& name, Vec3 center, Vec3 size, float yaw = 0.0f, float roll = 0.0f) {
    SceneObject* o = s.CreateObject(name);
    o->SetStatic(true);
    o->transform().SetPositionAndRotation(center, Quat::Euler(0, yaw, roll));
    o->AddComponent<BoxCollider>().size = size;
}

TEST_F(EngineTest, GroundInsideABuildingIsNotWalkableButItsRoofAndTheStreetAre) {
    MakeScene([](Scene& s) {
        StaticBox(s, "Ground", {0, -2, 0}, {80, 4, 80});  // a thick slab, top at 0
        StaticBox(s, "Block", {-15, 6, 0}, {16, 12, 16});
        StaticBox(s, "TurnedBlock", {15, 5, 0}, {14, 10, 14}, 30.0f);
        StaticBox(s, "LeaningBlock", {0, 4, 20}, {12, 8, 12}, 0.0f, 10.0f);
    });
    NavigationSystem& nav = scene().GetSystem<NavigationSystem>();
    nav.Build();
    struct Case {
        const char* where;
        Vec3 point;
        bool walkable;
    };
    const Case cases[] = {
        {"inside Block", {-15, 0, 0}, false},
        {"inside TurnedBlock", {15, 0, 0}, false},
        {"inside LeaningBlock", {0, 0, 20}, false},
        {"under the ground slab", {0, -4, -20}, false},
        {"on Block's roof", {-15, 12, 0}, true},
        {"on TurnedBlock's roof", {15, 10, 0}, true},
        {"the street between", {0, 0, 0}, true},
        {"the street beyond", {0, 0, -25}, true},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(nav.SamplePosition(c.point, hit, 0.6f, NavMesh::kAllAreas), c.walkable) << c.where;
    }
}

}  // namespace
