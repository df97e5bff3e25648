// The view cone: single and all-targets searches, the strict half-angle, the wait after enabling
// and the frozen outputs while disabled.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/BossAI.h"
#include "enemies/FieldOfView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "game_flow/SceneContract.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using game::FieldOfView;
using testing_support::EngineTest;

namespace {

// Places candidates around an object that carries a view cone, lets frames pass and reads what the
// search left in Target, LookAt or visibleTargets. SetUp gives the cone a radius of 10, an angle
// of 90 degrees and separate masks for candidates and walls. The search runs as time passes and
// not on demand, so a test must run Frames between a change and the check that depends on it.
constexpr int kHeroLayer = game::contract::kHeroLayer;
// Has to differ from the hero layer, or candidates would count as obstacles too.
constexpr int kWallLayer = 12;

class FieldOfViewTest : public EngineTest {
protected:
    FieldOfView* view = nullptr;
    SceneObject* owner = nullptr;

    void SetUp() override {
        MakeScene([&](Scene& s) {
            owner = s.CreateObject("Enemy");
            view = &owner->AddComponent<FieldOfView>();
            view->viewRadius = 10.0f;
            // This is the full angle, so the cone reaches 45 degrees to each side of forward.
            view->viewAngle = 90.0f;
            view->targetMask = LayerBit(kHeroLayer);
            view->obstacleMask = LayerBit(kWallLayer);
        });
    }

    // Both the layer and the collider matter: the search is a masked sphere overlap, and without
    // either one the object would not be found.
    SceneObject* Candidate(const char* name, const Vec3& at) {
        SceneObject* o = scene().CreateObject(name);
        o->SetLayer(kHeroLayer);
        o->transform().SetPosition(at);
        o->AddComponent<SphereCollider>().radius = 0.5f;
        return o;
    }
    // Has no collider, so the search cannot find it; it only supplies a transform to preset an
    // output with.
    SceneObject* Marker(const char* name) { return scene().CreateObject(name); }
};

TEST_F(FieldOfViewTest, EmptySphereClearsTargetButNotLookAt) {
    SceneObject* old = Marker("Old");
    SceneObject* aim = Marker("Aim");
    // Preset by hand with no candidate in the scene, so a change after the frames can only come
    // from a search that found nothing.
    view->Target = &old->transform();
    view->LookAt = &aim->transform();
    Frames(2);
    EXPECT_FALSE(view->Target);
    EXPECT_EQ(view->LookAt.Get(), &aim->transform());
}

TEST_F(FieldOfViewTest, ExactlyHalfTheAngleIsOutsideTheCone) {
    view->viewAngle = 180.0f;  // half angle 90: straight to the side is the edge
    Candidate("Side", {5, 0, 0});
    Frames(2);
    EXPECT_FALSE(view->Target) << "the test is strict";

    // One degree inside the edge, at about x = 4.999 and z = 0.087. Side stays in the scene and
    // still must not be chosen.
    const float a = 89.0f * kDeg2Rad;
    SceneObject* inside = Candidate("Inside", {5 * std::sin(a), 0, 5 * std::cos(a)});
    Frames(2);
    EXPECT_EQ(view->Target.Get(), &inside->transform());
}

TEST_F(FieldOfViewTest, LastListedCandidateInsideTheConeWins) {
    // All three lie inside the sphere of 10. Near is straight ahead and Far about 7 degrees off,
    // so both are in the cone, while Behind is at 180 degrees.
    Candidate("Near", {0, 0, 2});
    Candidate("Far", {1, 0, 8});
    Candidate("Behind", {0, 0, -3});
    Frames(2);
    // The query's own order decides, not distance.
    std::vector<Collider*> listed = Physics::OverlapSphere(owner->transform().position(), 10.0f, LayerBit(kHeroLayer));
    // Makes sure this query saw the same three candidates, or the expected winner would come from
    // a different list.
    ASSERT_EQ(listed.size(), 3u);
    Transform* expected = nullptr;
    for (Collider* c : listed)
        if (c->name() != "Behind") expected = &c->transform();
    EXPECT_EQ(view->Target.Get(), expected);
}

TEST_F(FieldOfViewTest, WallHidesOnlyFromTheAllTargetsSearch) {
    SceneObject* hidden = Candidate("Hidden", {0, 0, 8});
    // About 37 degrees off forward, inside the 45 degree half. The line to it ends at z = 4, short
    // of the wall's near face at 4.75, whereas the line to Hidden runs straight through the wall.
    SceneObject* open = Candidate("Open", {3, 0, 4});
    SceneObject* wall = scene().CreateObject("Wall");
    wall->SetLayer(kWallLayer);
    wall->transform().SetPosition({0, 0, 5});
    wall->AddComponent<BoxCollider>().size = {2, 4, 0.5f};

    // Only "Hidden" inside the cone for the single search: it is reported through the wall.
    open->SetActive(false);
    Frames(2);
    EXPECT_EQ(view->Target.Get(), &hidden->transform());

    open->SetActive(true);
    view->GiveSingleTarget = false;
    Frames(2);
    // Both candidates are now active and in the cone, so a single entry means that the wall
    // removed Hidden.
    ASSERT_EQ(view->visibleTargets.size(), 1u);
    EXPECT_EQ(view->visibleTargets[0].Get(), &open->transform());
}

TEST_F(FieldOfViewTest, CandidatesOutsideTheConeKeepTheOldTarget) {
    SceneObject* first = Candidate("First", {0, 0, 5});
    Frames(2);
    ASSERT_EQ(view->Target.Get(), &first->transform());

    // It walks out of the sphere while another candidate stands behind the enemy.
    first->transform().SetPosition({0, 0, 50});
    // Keeps the sphere from being empty, since an empty one would clear Target. At 4 units it is
    // inside the radius but outside the cone.
    Candidate("Behind", {0, 0, -4});
    Frames(3);
    EXPECT_EQ(view->Target.Get(), &first->transform());
}

TEST_F(FieldOfViewTest, LookAtIsTheLastDirectChildTaggedLookAt) {
    SceneObject* hero = Candidate("Hero", {0, 0, 5});
    SceneObject* chest = scene().CreateObject("Chest", &hero->transform());
    SceneObject* head = scene().CreateObject("Head", &hero->transform());
    SceneObject* deep = scene().CreateObject("Deep", &head->transform());
    chest->SetTag("LookAt");
    head->SetTag("LookAt");
    deep->SetTag("LookAt");
    Frames(2);
    // Chest and Head are both tagged direct children and the later one wins; Deep is tagged too,
    // but as a grandchild it is passed over.
    EXPECT_EQ(view->LookAt.Get(), &head->transform());

    // A target without such a child leaves the old aim point.
    hero->SetActive(false);
    SceneObject* plain = Candidate("Plain", {1, 0, 5});
    Frames(2);
    EXPECT_EQ(view->Target.Get(), &plain->transform());
    EXPECT_EQ(view->LookAt.Get(), &head->transform());
}

TEST_F(FieldOfViewTest, DisablingFreezesAndReenablingSearchesAfterTheWait) {
    SceneObject* hero = Candidate("Hero", {0, 0, 5});
    Frames(2);
    ASSERT_TRUE(view->Target);

    view->SetEnabled(false);
    // Moved out of the sphere, so any search that did run would clear Target.
    hero->transform().SetPosition({0, 0, 50});
    Frames(5);
    EXPECT_EQ(view->Target.Get(), &hero->transform()) << "outputs freeze while disabled";

    view->SetEnabled(true);
    EXPECT_TRUE(view->Target) << "no search at once";
    Frames(1, 0.004f);
    EXPECT_TRUE(view->Target) << "the first search waits 0.01 s";
    // Together with the frame before, this makes 4 * 4 = 16 ms, past the 10 ms wait; after one
    // frame only 4 ms had gone by. The search then finds an empty sphere.
    Frames(3, 0.004f);
    EXPECT_FALSE(view->Target);
}

TEST_F(FieldOfViewTest, DirFromAngleAddsTheOwnYawUnlessGlobal) {
    // With a yaw of 90, local angle 0 points along +x while global 0 stays on +z. A local -90
    // cancels the yaw and gives +z again.
    owner->transform().SetEulerAngles({0, 90, 0});
    Vec3 local = view->DirFromAngle(0.0f, false);
    Vec3 global = view->DirFromAngle(0.0f, true);
    EXPECT_NEAR(local.x, 1.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);
    EXPECT_NEAR(global.z, 1.0f, 1e-5f);
    EXPECT_NEAR(view->DirFromAngle(-90.0f, false).z, 1.0f, 1e-5f);
}

TEST_F(FieldOfViewTest, BossBindsToItsOwnViewCone) {
    auto& boss = owner->AddComponent<game::BossAI>();
    // The boss is added to an object that already has its cone, and gets one frame to find it.
    Frames(1);
    EXPECT_EQ(boss.view(), view);
}

}  // namespace
