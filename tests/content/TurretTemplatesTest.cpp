// The turret and tracked-vehicle templates: gunners' shots fire the rooftop turrets' shells,
// turrets stand on roofs of the city, and the tracked vehicle patrols with scrolling tracks.
#include <gtest/gtest.h>

#include <cmath>

#include "content/CityLayout.h"
#include "content/EnemyTemplates.h"
#include "content/TurretTemplates.h"
#include "enemies/CSC_Shell.h"
#include "enemies/CSC_TurretTurn.h"
#include "engine/animation/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game_flow/SceneContract.h"
#include "presentation/LGT_trackMove.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Spawns the turret and vehicle templates into small scenes, advances time, and checks what
// objects, sounds, particles and transforms result. A shot starts as an animator trigger on the
// tagged guns; a clip event then releases the shells, which the tests count in the active scene.
// One test sets that trigger by hand, and another leaves it to a gunner with a player in front of
// it. The remaining tests compare turret placement with the city layout and follow the tracked
// vehicle round its patrol.
class TurretTemplatesTest : public EngineTest {
protected:
    int Shells() const {
        int n = 0;
        // Objects already marked for destruction are skipped, since they can still be listed in
        // the scene although the shell is finished.
        for (const auto& o : SceneManager::GetActiveScene()->objects())
            if (o->GetComponent<game::CSC_Shell>() && !o->IsDestroyRequested()) ++n;
        return n;
    }
    // What a ranged enemy does when it shoots.
    void GunnersShoot() {
        // The trigger goes to every tagged object that has an Animator, so a single call fires
        // both guns of a lone rooftop turret.
        for (SceneObject* g : scene().FindObjectsWithTag(game::contract::kGunsTag))
            if (Animator* a = g->GetComponent<Animator>()) a->SetTrigger(content::kGunFireTrigger);
    }
};

TEST_F(TurretTemplatesTest, EachSignalFiresOneShellPerGunThatClearsItselfAway) {
    SceneObject* turret = nullptr;
    MakeScene([&](Scene& s) {
        turret = s.Instantiate(content::RooftopTurret(), {0, 20, 0}, Quat::Identity());
    });
    Frames(2);
    EXPECT_EQ(scene().FindObjectsWithTag(game::contract::kGunsTag).size(), 2u);
    EXPECT_EQ(Shells(), 0);

    GunnersShoot();
    RunFor(0.15f);  // the clip's event comes 0.05 s into it
    EXPECT_EQ(Shells(), 2);
    EXPECT_EQ(audio().CountPlayed("TurretShot"), 2);
    int smoking = 0;
    for (ParticleSystem* p : turret->GetComponentsInChildren<ParticleSystem>())
        if (p->isPlaying()) ++smoking;
    EXPECT_EQ(smoking, 2);

    // The shells leave along the turret's forward axis.
    RunFor(0.3f);
    // The turret stands at z = 0 with no rotation, so its forward is +Z. About 0.45 s after the
    // trigger each shell must be more than 10 m out.
    for (const auto& o : scene().objects()) {
        if (o->GetComponent<game::CSC_Shell>()) {
            EXPECT_GT(o->transform().position().z, 10.0f) << o->name();
        }
    }

    // By now 0.15 + 0.3 + 2.2 = 2.65 s have passed since the trigger, and nothing in the test
    // removes the shells, so they must end by themselves.
    RunFor(2.2f);
    EXPECT_EQ(Shells(), 0);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning), 0);
}

TEST_F(TurretTemplatesTest, ARealGunnerShootingNearbyFiresTheTurret) {
    // The hero stands 20 m along +Z with a tagged aim point at 1.2 m. GunnersShoot is not called
    // here, so the shots must come from the laser turret's own behaviour.
    MakeScene([&](Scene& s) {
        s.Instantiate(content::RooftopTurret(), {8, 0, 0}, Quat::Identity());
        s.Instantiate(content::LaserTurret(), {0, 0, 0}, Quat::Identity());
        SceneObject* hero = s.CreateObject("Hero");
        hero->SetTag("Player");
        hero->SetLayer(10);
        hero->transform().SetPosition({0, 0, 20});
        CapsuleCollider& body = hero->AddComponent<CapsuleCollider>();
        body.center = {0, 1, 0};
        SceneObject* aim = s.CreateObject("LookAt", &hero->transform());
        aim->SetTag("LookAt");
        aim->transform().SetLocalPosition({0, 1.2f, 0});
    });
    RunFor(6.0f);
    EXPECT_GE(audio().CountPlayed("TurretShot"), 2) << "the gunner's shots set the guns' trigger";
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(TurretTemplatesTest, RooftopTurretsStandOnDistinctRoofsFacingTheCentre) {
    std::vector<SceneObject*> placed;
    MakeScene([&](Scene& s) { placed = content::PlaceRooftopTurrets(s, 5); });
    ASSERT_EQ(placed.size(), 5u);
    const content::CityLayout& city = content::CityLayout::Get();
    for (size_t i = 0; i < placed.size(); ++i) {
        const Vec3 p = placed[i]->transform().position();
        bool onRoof = false;
        // A box's roof is its centre height plus half its size: centred at y = 10 and 20 tall, it
        // ends at y = 20.
        for (const content::CityBuilding& b : city.buildings())
            if (std::abs(p.x - b.center.x) < 1e-3f && std::abs(p.z - b.center.z) < 1e-3f &&
                std::abs(p.y - (b.center.y + b.size.y * 0.5f)) < 1e-3f)
                onRoof = true;
        EXPECT_TRUE(onRoof) << p;
        // Comparing only with earlier turrets checks each pair once, 10 pairs for five turrets.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT(Distance(p, placed[j]->transform().position()), 1.0f);
        Vec3 toCentre = city.HeroStart() - p;
        // Dropping the height leaves only the heading to compare, so a tall roof does not count as
        // facing away.
        toCentre.y = 0;
        EXPECT_LT(Angle(placed[i]->transform().forward(), toCentre), 1.0f);
    }
    EXPECT_TRUE(content::PlaceRooftopTurrets(scene(), 0).empty());
    Frames(3);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning), 0);
}

TEST_F(TurretTemplatesTest, TrackedVehiclePatrolsASquareWithScrollingTracks) {
    SceneObject* tank = nullptr;
    MakeScene([&](Scene& s) {
        tank = s.Instantiate(content::TrackedVehicle(), {5, 0, 5}, Quat::Identity());
    });
    Frames(1);
    auto* left = tank->transform().Find("TrackLeft")->gameObject().GetComponent<game::LGT_trackMove>();
    ASSERT_NE(left, nullptr);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(left->offset, 0.0f) << "idle: the track stands";
    EXPECT_EQ(tank->transform().position(), (Vec3{5, 0, 5}));

    RunFor(2.5f);  // driving forward
    EXPECT_TRUE(tank->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("MoveForward"));
    // Driving forward scrolls the offset downwards from zero, hence the negative bound.
    EXPECT_LT(left->offset, -1.0f);
    EXPECT_GT(tank->transform().position().z, 8.0f);
    EXPECT_EQ(left->rend->MaterialInstance().mainTextureOffset.y, left->offset);

    // These 22 s follow the 3.5 s already run. Four quarter turns make 360 degrees, so both the
    // position and the heading must return to the start.
    RunFor(4 * 6.0f - 2.0f);  // four sides of 12 metres and four quarter turns
    EXPECT_LT(Distance(tank->transform().position(), {5, 0, 5}), 1.0f);
    EXPECT_NEAR(Angle(tank->transform().rotation(), Quat::Identity()), 0.0f, 2.0f);
}

}  // namespace
