// The enemy templates, the spawn table and a short free-roam fight with every kind.
#include <gtest/gtest.h>

#include <set>

#include "combat/HealthManager.h"
#include "combat/HeroDamageReceiver.h"
#include "content/EnemyPlacement.h"
#include "content/EnemyRoster.h"
#include "content/EnemyTemplates.h"
#include "content/HeroRobot.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"
#include "enemies/AIAttackBehaviour.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/ShootingBehaviour.h"
#include "enemies/SpwanerAi.h"
#include "enemies/WaypointProgressTrackerAI.h"
#include "engine/animation/Animator.h"
#include "engine/kits/MinimapItem.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game_flow/SceneContract.h"
#include "tests/enemies/EnemyFixture.h"

using namespace engine;

namespace {

class EnemyContentTest : public enemy_test::EnemyTest {};

// Drops the height, so that a tilted enemy still gives a direction along the ground.
Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

TEST_F(EnemyContentTest, ControllersHoldTheContractsStatesAndParameters) {
    for (bool gunner : {false, true}) {
        auto c = content::MeleeEnemyController(gunner);
        EXPECT_TRUE(c->Validate().empty());
        // The lookup returns an index, negative when the name is unknown, so 0 is a valid result.
        for (const char* p : {"AttackNumber", "AttackEnter", "AttackExit"}) EXPECT_GE(c->FindParameter(p), 0) << p;
        const AnimatorLayer& base = c->layers()[0];
        for (const char* s : {"Idle", "Walk", "Dead", "Special", "Hit", "Attack1", "Attack2", "Attack3"})
            ASSERT_GE(base.FindState(s), 0) << s;
        // The index goes straight into the state list. That is why the state names are asserted
        // first: a negative index would read outside the list.
        for (const char* s : {"Attack1", "Attack2", "Attack3"})
            EXPECT_EQ(base.states[base.FindState(s)].behaviours.size(), 1u) << "AIAttackBehaviour on " << s;
    }
    auto ranged = content::RangedEnemyController();
    EXPECT_TRUE(ranged->Validate().empty());
    EXPECT_GE(ranged->FindParameter("Attack"), 0);
    for (const char* s : {"Idle", "Walk", "Chase", "Attack", "Dead"}) EXPECT_GE(ranged->layers()[0].FindState(s), 0) << s;
}

TEST_F(EnemyContentTest, EveryTemplateHasItsBrainBarMinimapItemAndDeathEffect) {
    // The hero stands 90 units away, well clear of the templates, which are placed from x = 0 to
    // 24.
    Arena({0, 0, 90}, [](Scene&) {});
    std::vector<PrefabRef> templates;
    for (const content::EnemyKind& kind : content::EnemyRoster()) templates.push_back(kind.prefab());
    ASSERT_EQ(templates.size(), 7u);
    // k is the position in the roster. The checks below rely on that order: the melee kinds are
    // among the first three, the boss is number 1, and FollowsRoute takes the same index.
    for (size_t k = 0; k < templates.size(); ++k) {
        SCOPED_TRACE(templates[k]->name());
        SceneObject* e = scene().Instantiate(templates[k], {float(k) * 4, 0, 0}, Quat::Identity());
        EXPECT_TRUE(e->CompareTag(game::contract::kEnemyTag));
        EXPECT_EQ(e->layer(), game::contract::kEnemyLayer);
        EXPECT_NE(e->GetComponent<MinimapItem>(), nullptr);
        auto* canvas = e->GetComponentInChildren<Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->renderMode, Canvas::RenderMode::WorldSpace);
        EXPECT_NE(e->GetComponent<Animator>(), nullptr);
        const bool routed = game::SpwanerAi::FollowsRoute(static_cast<int>(k));
        EXPECT_EQ(e->GetComponent<game::WaypointProgressTrackerAI>() != nullptr, routed);
        // A kind has either the melee brain or, failing that, must have the other one, so a
        // template without a brain fails in the second branch.
        if (auto* melee = e->GetComponent<game::BaseBehaviour>()) {
            EXPECT_LT(k, 3u);
            EXPECT_TRUE(melee->ExplosinParticles);
            EXPECT_TRUE(melee->FG);
            EXPECT_EQ(melee->HitBoxDamageCache.size(), 3u) << "hit boxes on the limbs";
            EXPECT_EQ(melee->Boss, k == 1);
            EXPECT_EQ(melee->useSpecial, k == 1);
        } else {
            auto* ai = e->GetComponent<game::AIBehaviour>();
            ASSERT_NE(ai, nullptr);
            EXPECT_TRUE(ai->_health.DeadBlast);
            EXPECT_TRUE(ai->_health.FG);
        }
    }
}

TEST_F(EnemyContentTest, FreeRoamTableSpreadsClosedRoutesOverTheCity) {
    const auto table = content::FreeRoamSpawnTable();
    ASSERT_GE(table.size(), 12u);
    std::set<std::pair<int, int>> spots;
    for (const auto& row : table) {
        EXPECT_GE(row.route.size(), 4u);
        // Positions lie on the ground while routes run at a fixed height above it, so the point is
        // raised before the distance is taken.
        EXPECT_LT(Distance(row.route[0], row.position + Vec3::Up() * content::kRouteHeight), 1.0f)
            << "the route starts at its point";
        // Coordinates are cut to whole units. Two rows in the same cell become a single entry, and
        // the sizes compared below then differ.
        spots.insert({int(row.position.x), int(row.position.z)});
    }
    EXPECT_EQ(spots.size(), table.size());
}

// A gunner firing at a hero who stands still in its sights: every shot leaves the muzzle and
// reaches the hero, whichever attack (and open hit box) fired it.
TEST_F(EnemyContentTest, EveryGunnerShotLeavesTheMuzzle) {
    game::HealthManager* health = nullptr;
    game::ShootingBehaviour* gunner = nullptr;
    Arena({0, 1.2f, 12}, [&](Scene& s) {
        SceneObject* hud = s.CreateObject("HealthHud");
        health = &hud->AddComponent<game::HealthManager>();
        health->HealthBar = &hud->AddComponent<Image>();
        SceneObject* g = s.Instantiate(content::Gunner(), {0, 0, 0}, Quat::Identity());
        gunner = g->GetComponent<game::ShootingBehaviour>();
        gunner->accuracy = 1.0f;  // dead on the hero's centre
    });
    RunFor(15.0f);
    const int shots = audio().CountPlayed("GunnerShot");
    int hits = 0;
    // A matching line adds 1 to the sum. Each of them stands for one bullet that reached the hero.
    for (const auto& line : log_.Lines()) hits += line.text == "Bullet Collide With Player";
    ASSERT_GE(shots, 5) << "the gunner never got to shoot";
    // One shot is allowed for, since the last bullet may still be in flight when the time is up.
    EXPECT_GE(hits, shots - 1) << hits << " of " << shots << " shots reached the hero";
    // The health starts at 500, so hits counted in the log must account for the whole loss, with
    // no damage from elsewhere.
    EXPECT_NEAR(health->Health, 500.0f - gunner->ShootDamage * static_cast<float>(hits), 1e-3f);
}

// A brawler and the boss with a hero pressing in at arm's length: their blows land, and every one
// is the melee blow of the hero's damage table, 100.
TEST_F(EnemyContentTest, EveryMeleeBlowThatLandsIsOneHundred) {
    for (const PrefabRef& kind : {content::MeleeBrawler(), content::BossBrawler()}) {
        SCOPED_TRACE(kind->name());
        // The counters belong to the fixture and would otherwise carry the brawler's blows over
        // into the boss's round.
        heroDamage = 0;
        heroHits = 0;
        SceneObject* enemy = nullptr;
        Arena({0, 0, 1.0f}, [&](Scene& s) {
            // The hero's body, as in play.
            hero->AddComponent<RigidBody>().isKinematic = true;
            hero->GetComponent<SphereCollider>()->SetEnabled(false);
            auto& capsule = hero->AddComponent<CapsuleCollider>();
            capsule.radius = content::kHeroRadius;
            capsule.height = content::kHeroHeight;
            // Half the height puts the foot of the capsule at the hero's origin.
            capsule.center = {0, content::kHeroHeight * 0.5f, 0};
            enemy = s.Instantiate(kind, {0, 0, 0}, Quat::Identity());
        });
        for (int frame = 0; frame < 60 * 12; ++frame) {
            const Transform& e = enemy->transform();
            // The hero is put back one unit in front of the enemy on every frame, so it stays
            // within reach however the enemy walks or turns.
            hero->transform().SetPosition(e.position() + Flat(e.forward()).Normalized() * 1.0f);
            Frames(1);
        }
        EXPECT_GE(heroHits, 2) << "fewer than two blows landed in 12 s";
        // Three blows, for instance, must add up to 300; a blow of another strength would break
        // the product.
        EXPECT_FLOAT_EQ(heroDamage, 100.0f * static_cast<float>(heroHits));
    }
}

// The boss as story levels and free roam place it, hit every quarter second from close by.
class BossUnderFire : public enemy_test::EnemyTest, public ::testing::WithParamInterface<bool> {
protected:
    // Both pointers are set in SetUp and are valid only while the boss exists; the lethal test
    // reads them before the body is removed.
    game::BaseBehaviour* boss = nullptr;
    ParticleSystem* flame = nullptr;
    void SetUp() override {
        Settings::SetInt("Mode", GetParam() ? 0 : 1);
        Arena({0, 0, 2}, [&](Scene& s) {
            // In free roam the boss is entry 1 of the list; the story looks the same kind up by
            // name and adapts its template.
            const PrefabRef kind = GetParam() ? content::FreeRoamEnemies()[1] : content::StoryTemplate(*content::FindEnemyKind("Boss"));
            SceneObject* o = s.Instantiate(kind, {0, 0, 0}, Quat::Identity());
            if (!GetParam()) content::PlaceStoryEnemy(*o, 0);
            boss = o->GetComponent<game::BaseBehaviour>();
        });
        flame = boss->SpecialParticle.Get();
        // A failed assertion in SetUp keeps the test body from running, so the tests can use the
        // flame without checking it.
        ASSERT_NE(flame, nullptr);
    }
    bool In(const char* state) const { return boss->Anim->GetCurrentAnimatorStateInfo(0).IsName(state); }
};

TEST_P(BossUnderFire, FlinchesWithItsHitClipAndFlamesOnlyInItsSpecial) {
    // The barrage is 120 hits of 10, 1200 in all, far below this value.
    boss->Health = 1e6f;  // it must live through the whole barrage
    int hitFrames = 0, flameOutsideSpecial = 0, specials = 0;
    bool wasSpecial = false;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        // Every 15th frame is a quarter of a second at 60 frames a second.
        if (frame % 15 == 0) Component::SendMessage(boss->gameObject(), "RecieveDamage", 10.0f);
        Frames(1);
        hitFrames += In("Hit");
        flameOutsideSpecial += flame->isPlaying() && !In("Special");
        // Counts entries into the state, not frames spent in it: it adds 1 only when the frame
        // before was outside.
        specials += In("Special") && !wasSpecial;
        wasSpecial = In("Special");
    }
    EXPECT_GT(hitFrames, 60) << "the boss never flinched with its hit clip";
    EXPECT_EQ(flameOutsideSpecial, 0);
    EXPECT_GT(specials, 0) << "no special in half a minute at arm's length";
    // A special begun by the boss's attack logs its line. More entries than lines would mean that
    // something else had put it into that state.
    EXPECT_LE(specials, log_.Count(LogLevel::Info, "Special attacking")) << "a hit started the flame";
}

TEST_P(BossUnderFire, ALethalHitDuringTheSpecialKillsIt) {
    // The object is destroyed during the test. A Ref then reads as false, which a plain pointer
    // could not show.
    Ref<SceneObject> body = &boss->gameObject();
    for (int frame = 0; frame < 60 * 20 && !In("Special"); ++frame) Frames(1);
    ASSERT_TRUE(In("Special")) << "no special in 20 s at arm's length";
    RunFor(0.5f);  // the flame is on
    ASSERT_TRUE(flame->isPlaying());
    // Exactly the health that is left, so reaching zero must already count as dead.
    Component::SendMessage(boss->gameObject(), "RecieveDamage", boss->Health);
    RunFor(0.5f);
    EXPECT_TRUE(boss->isDead) << "the hit left the boss standing with no health";
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(flame->isPlaying()) << "the flame burns on over a dead boss";
    // Together with the half second above, the body has had 3.5 s, enough for a removal after 3 s.
    RunFor(3.0f);
    EXPECT_FALSE(body) << "removed 3 s after its death";
}

// The parameter is true for free roam and false for the story, and the names follow it.
INSTANTIATE_TEST_SUITE_P(StoryAndFreeRoam, BossUnderFire, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FreeRoam" : "Story"; });

// A drone shot down over the street: its wreck drops, lies on the street, and once removed is gone
// from the simulation too.
TEST_F(EnemyContentTest, AShotDownDroneLandsRestsAndLeavesTheSimulation) {
    for (const PrefabRef& kind : {content::LaserDrone(), content::KamikazeDrone()}) {
        SCOPED_TRACE(kind->name());
        SceneObject* drone = nullptr;
        // The drone starts 6 units above the street, so its wreck has a real fall ahead of it.
        Arena({0, 0, 90}, [&](Scene& s) { drone = s.Instantiate(kind, {0, 6, 0}, Quat::Identity()); });
        Frames(2);
        auto* ai = drone->GetComponent<game::AIBehaviour>();
        ai->Damage(1000.0f);
        ASSERT_FALSE(ai->_health.isAlive);
        EXPECT_EQ(drone->GetComponents<RigidBody>().size(), 1u) << "one body carries the wreck";
        RunFor(5.0f);
        auto* body = drone->GetComponent<RigidBody>();
        ASSERT_NE(body, nullptr);
        const Vec3 at = drone->transform().position();
        // A little sinking into the ground is accepted; anything lower means the wreck went
        // through it.
        EXPECT_GT(at.y, -0.05f) << "fell through the street";
        EXPECT_LT(at.y, 1.0f) << "never came down";
        EXPECT_LT(body->velocity().Magnitude(), 0.5f) << "not at rest";
        RaycastHit hit;
        // The ray starts 5 units above the wreck and is 10 long, so it meets the wreck first and
        // would go on to the floor if the wreck were not solid.
        ASSERT_TRUE(Physics::Raycast(at + Vec3::Up() * 5.0f, Vec3::Down(), hit, 10.0f));
        EXPECT_EQ(&hit.collider->gameObject(), drone) << "the wreck is solid where it lies";

        RunFor(game::AIBehaviour::kFlyWreckTime);
        EXPECT_FALSE(drone->activeInHierarchy()) << "the wreck is cleared away";
        // The same ray again. With the wreck cleared it must reach the floor, which shows that the
        // collider has left the physics world along with the visible object.
        ASSERT_TRUE(Physics::Raycast(at + Vec3::Up() * 5.0f, Vec3::Down(), hit, 10.0f));
        EXPECT_EQ(hit.collider->gameObject().name(), "Floor") << "the removed wreck still stands in the world";
    }
}

// Every kind, placed by the real spawner on a small arena, fights a hero stand-in for a while.
TEST_F(EnemyContentTest, FreeRoamWaveFightsTheHeroWithoutContentErrors) {
    Settings::SetInt("Mode", 0);
    game::EnemyLinks::Reset();  // the real hero health
    game::HealthManager* health = nullptr;
    std::vector<content::EnemySpawnPlacement> table;
    for (int k = 0; k < 12; ++k) {
        float x = -22.0f + 4.0f * float(k);
        content::EnemySpawnPlacement row;
        row.position = {x, 0, 12};
        // A closed rectangle of 3 by 4 units at height 4. The rows stand 4 apart, from x = -22 to
        // 22, so neighbouring routes do not overlap.
        row.route = {{x, 4, 12}, {x + 3, 4, 12}, {x + 3, 4, 16}, {x, 4, 16}};
        table.push_back(row);
    }
    Arena({0, 0, 0}, [&](Scene& s) {
        hero->AddComponent<game::HeroDamageReceiver>();
        s.CreateObject("Aim", &hero->transform())->transform().SetLocalPosition({0, 1, 0});
        SceneObject* hud = s.CreateObject("HealthHud");
        health = &hud->AddComponent<game::HealthManager>();
        health->HealthBar = &hud->AddComponent<Image>();
        content::BuildEnemySpawner(s, *s.CreateObject("Manager"), &table);
    });
    // Steps of a thirtieth of a second make 240 frames of the 8 seconds.
    RunFor(8.0f, 1.0f / 30.0f);
    auto* spawner = scene().FindObjectOfType<game::SpwanerAi>();
    ASSERT_NE(spawner, nullptr);
    // The table offers 12 places but the spawner fills only 10 in this time.
    EXPECT_EQ(spawner->CountSpwaned, 10);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
    // The full health is 500, so any loss shows that enemy attacks get through to the real health
    // code.
    EXPECT_LT(health->Health, 500.0f) << "the enemies hurt the hero";
}

}  // namespace
