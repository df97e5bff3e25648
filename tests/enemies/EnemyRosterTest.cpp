// The enemy roster: every kind spawns checked, takes a lethal blow in every state it can be in and
// dies, counted once; the spawner's list, the levels' kinds and free roam's mix come from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "combat/HealthManager.h"
#include "content/EnemyPlacement.h"
#include "content/EnemyRoster.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/ShootingBehaviour.h"
#include "enemies/SpwanerAi.h"
#include "engine/animation/Animator.h"
#include "engine/kits/MinimapItem.h"
#include "engine/ui/Image.h"
#include "enemies/FieldOfView.h"
#include "game_flow/SceneContract.h"
#include "tests/enemies/EnemyFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using content::EnemyKind;
using content::EnemyRoster;

namespace {

// Roster lookups are checked first, then templates are instantiated in a small arena and their
// live components compared with the roster's entries, and last a parameterised suite kills enemies
// in chosen states. The arena tests take their scene, hero and kill counter from the fixture, so
// Arena has to run before scene() or hero is used. In LethalBlow, Place spawns the case's enemy
// and sets the hero's distance, InState is polled frame by frame, and Blow deals the damage whose
// result Dead and the kill count show.
TEST(EnemyRoster, NamesAreUniqueAndRouteFollowersStandWhereTheSpawnerGivesRoutes) {
    std::set<std::string> names;
    for (size_t i = 0; i < EnemyRoster().size(); ++i) {
        // Held by reference because the lookup below is compared by address; a copy would never
        // equal the pointer into the roster.
        const EnemyKind& k = EnemyRoster()[i];
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
        EXPECT_EQ(content::FindEnemyKind(k.name), &k);
        // The roster index is also the spawner's index, so reordering the kinds without matching
        // FollowsRoute fails here.
        EXPECT_EQ(k.followsRoute, game::SpwanerAi::FollowsRoute(static_cast<int>(i))) << k.name;
    }
    // An unknown name yields null, not some default kind, so callers can tell a misspelling.
    EXPECT_EQ(content::FindEnemyKind("Dragon"), nullptr);
}

class EnemyRosterTest : public enemy_test::EnemyTest {};

// What the roster says a player sees of a kind is true of its template: its weapon, body and
// the reach its attacks are seen to have (never short of what they do reach).
TEST_F(EnemyRosterTest, WhatAPlayerSeesOfEachKindIsTrueOfItsTemplate) {
    using Weapon = content::EnemyLook::Weapon;
    // The floor reaches 30 units from its centre, so a hero at z = 90 stands well beyond it, far
    // from the enemies spawned at the origin.
    Arena({0, 0, 90}, [](Scene&) {});
    for (const EnemyKind& kind : EnemyRoster()) {
        SCOPED_TRACE(kind.name);
        SceneObject* e = scene().Instantiate(kind.prefab(), {0, 0, 0}, Quat::Identity());
        const auto* melee = e->GetComponent<game::BaseBehaviour>();
        const auto* ranged = e->GetComponent<game::AIBehaviour>();
        // One of the two brains has to exist, as both branches below read through these pointers.
        ASSERT_TRUE(melee || ranged);
        EXPECT_EQ(kind.look.fists, melee != nullptr) << "a body with arms";
        if (melee) {
            // A gunner also passes the BaseBehaviour lookup, so ShootingBehaviour is what tells a
            // gun from bare fists; look.fists stays true for both.
            const bool gunner = e->GetComponent<game::ShootingBehaviour>() != nullptr;
            EXPECT_EQ(kind.look.weapon, gunner ? Weapon::Gun : Weapon::Fists);
            EXPECT_GE(kind.look.reach, melee->AttackRange);
            EXPECT_EQ(kind.look.big, melee->Boss);
            EXPECT_FALSE(kind.look.flies || kind.look.fixed);
            // The checks after this read through ranged, which may be null for a melee kind.
            continue;
        }
        using B = game::AIBehaviour::Shoot::ShootBehaviour;
        // Any behaviour other than these three counts as Fists, so a new armed behaviour needs its
        // own branch here.
        const Weapon weapon = ranged->_shoot._behaviour == B::Laser            ? Weapon::Laser
                              : ranged->_shoot._behaviour == B::Drone_Kamikaze ? Weapon::Warhead
                              : ranged->_shoot._behaviour == B::Bullet         ? Weapon::Gun
                                                                               : Weapon::Fists;
        EXPECT_EQ(kind.look.weapon, weapon);
        EXPECT_GE(kind.look.reach, ranged->_shoot.ShootRange);
        // The category holds a single value, so a kind can be flying or fixed but not both.
        EXPECT_EQ(kind.look.flies, ranged->_catogary == game::AIBehaviour::Catogary::Fly);
        EXPECT_EQ(kind.look.fixed, ranged->_catogary == game::AIBehaviour::Catogary::Static);
    }
}

TEST_F(EnemyRosterTest, TheSpawnerTheLevelsAndFreeRoamPlaceTheRostersKinds) {
    // Filled inside the build callback, which captures it by reference, and used only after Arena
    // has returned.
    SceneObject* manager = nullptr;
    Arena({0, 0, 90}, [&](Scene& s) { manager = s.CreateObject("Manager"); });
    game::SpwanerAi& spawner = content::BuildEnemySpawner(scene(), *manager);
    // Stops on a size mismatch, because the loop below indexes the spawner's list by roster
    // position.
    ASSERT_EQ(spawner.Enemies.size(), EnemyRoster().size());
    // Compared slot by slot, so the spawner's list must keep the roster's order as well as its
    // contents.
    for (size_t i = 0; i < EnemyRoster().size(); ++i)
        EXPECT_EQ(spawner.Enemies[i]->name(), EnemyRoster()[i].prefab()->name());
    const std::vector<PrefabRef> mix = content::FreeRoamEnemies();
    // With an empty mix the loop below would pass without checking anything.
    ASSERT_FALSE(mix.empty());
    for (const PrefabRef& p : mix) {
        // KindOf takes a live object, so each template is instantiated to show that the link back
        // to its kind survives spawning.
        SceneObject* e = scene().Instantiate(p, {0, 0, 0}, Quat::Identity());
        EXPECT_NE(content::KindOf(*e), nullptr) << p->name();
    }
    // Levels refer to kinds by name, so a misspelt one shows up here with the title of its level.
    for (const content::LevelPlan& L : content::StoryLevels())
        for (const content::LevelEnemy& e : L.enemies) EXPECT_NE(content::FindEnemyKind(e.kind), nullptr) << L.title;
}

TEST_F(EnemyRosterTest, FreeRoamTuningIsAppliedToWhatItPlaces) {
    Arena({0, 0, 90}, [](Scene&) {});
    for (const EnemyKind& kind : EnemyRoster()) {
        SCOPED_TRACE(kind.name);
        SceneObject* e = scene().Instantiate(content::FreeRoamTemplate(kind), {0, 0, 0}, Quat::Identity());
        auto* melee = e->GetComponent<game::BaseBehaviour>();
        auto* ai = e->GetComponent<game::AIBehaviour>();
        // A tuned value of zero or less is not compared, so such a kind passes whatever health its
        // template has.
        if (kind.freeRoam.health > 0) {
            // The two brains keep health in different fields: Health on a melee brain,
            // _health.MaxHealth on the other.
            EXPECT_FLOAT_EQ(melee ? melee->Health : ai->_health.MaxHealth, kind.freeRoam.health);
        }
        if (kind.freeRoam.damage > 0) {
            // Damage tuning is checked on AIBehaviour alone, so giving a melee kind a free roam
            // damage fails here.
            ASSERT_NE(ai, nullptr);
            EXPECT_FLOAT_EQ(ai->_health.Damage, kind.freeRoam.damage);
        }
    }
}

TEST_F(EnemyRosterTest, AnEnemyPlacedWithoutWhatItNeedsIsLoggedAndMadeCountable) {
    // A route follower is needed, otherwise the complaint about the missing tracker would not
    // apply.
    const EnemyKind& walker = *content::FindEnemyKind("RouteWalker");
    Arena({0, 0, 90}, [](Scene&) {});
    // A bare object lacks everything at once, so a single check brings out all five complaints.
    SceneObject* stray = scene().CreateObject("Stray");
    const std::string prefix = "Enemy kind RouteWalker placed as Stray ";
    // Comes before the check, so the errors are already expected when they are logged.
    testing_support::ExpectErrorLinesStartingWith(prefix);
    content::CheckPlacedEnemy(walker, *stray);
    for (const char* what : {"was not tagged Enemy; it is now.", "was not on the enemy layer; it is now.",
                             "has no brain, so it can neither fight nor die.",
                             "has no minimap item, so the player cannot find it.",
                             "follows a route but has no tracker to follow it with."})
        EXPECT_EQ(log_.Count(LogLevel::Error, prefix + what), 1) << what;
    // Tag and layer are mended on the spot; the missing brain, minimap item and tracker are only
    // reported.
    EXPECT_TRUE(stray->CompareTag(game::contract::kEnemyTag));
    EXPECT_EQ(stray->layer(), game::contract::kEnemyLayer);
}

// A melee enemy's Idle lasts no time: its first tick, as it is switched on, moves it on to
// Rampage, where a blow as it spawns finds it.
// Where the hero stands for an enemy to be in a state: far away (unaware), in sight but out of
// reach, or close.
enum class Stance { Unaware, InSight, Close };

// The kind must be a roster name and the state one that InState knows: an unknown state never
// matches, and the case fails after its 20 seconds.
struct StateCase {
    const char* kind;
    const char* state;  // as the test names it
    Stance stance;
};

// Gives names such as Boss_Special. GoogleTest needs them unique and made of letters, digits and
// underscores, so a kind and state pair may appear only once in the list.
std::string CaseName(const ::testing::TestParamInfo<StateCase>& info) {
    return std::string(info.param.kind) + "_" + info.param.state;
}

// Runs one enemy through one state. Either melee or ranged is set, and the helpers take a null
// melee to mean that ranged is valid.
class LethalBlow : public enemy_test::EnemyTest, public ::testing::WithParamInterface<StateCase> {
protected:
    SceneObject* enemy = nullptr;
    game::BaseBehaviour* melee = nullptr;
    game::AIBehaviour* ranged = nullptr;

    void Place(Stance stance) {
        // Set before the arena is built, so the HealthManager added there already finds the mode.
        Settings::SetInt("Mode", 1);
        const EnemyKind& kind = *content::FindEnemyKind(GetParam().kind);
        // At z = 28 the hero is still on the floor, which ends at 30; the Unaware stance uses the
        // same distance.
        Arena({0, 0, 28}, [&](Scene& s) {
            // The hero's health, which gunners' bullets reach directly.
            SceneObject* hud = s.CreateObject("HealthHud");
            hud->AddComponent<game::HealthManager>().HealthBar = &hud->AddComponent<Image>();
        });
        // Spawned into a running scene, as the spawner and the levels do.
        enemy = scene().Instantiate(content::StoryTemplate(kind), {0, kind.look.flies ? 4.0f : 0.0f, 0},
                                    Quat::Identity());
        melee = enemy->GetComponent<game::BaseBehaviour>();
        ranged = enemy->GetComponent<game::AIBehaviour>();
        // In sight is past its reach and within its sight; close is within arm's length.
        const float reach = melee ? melee->AttackRange : ranged->_shoot.ShootRange;
        const float sight = melee ? melee->DetectionRange : ranged->_shoot.DetectRange;
        float distance = 1.2f;
        // With a reach of 10 and a sight of 13 this is min(14, 11) = 11, past the reach and inside
        // the sight. It works only while sight exceeds reach by more than 2.
        if (stance == Stance::InSight) distance = std::min(reach + 4.0f, sight - 2.0f);
        if (stance == Stance::Unaware) {
            // Out of its sight: narrowed rather than a city-sized arena.
            if (melee) melee->View->viewRadius = 10.0f;
            // With sight cut to 10, a hero at 28 is 18 units outside it.
            if (ranged) ranged->_shoot.DetectRange = 10.0f;
            distance = 28.0f;
        }
        // Done last because the distance depends on ranges read from the spawned enemy. It is
        // measured along the floor: for a flyer spawned at height 4, a Close hero at 1.2 is about
        // 4.2 away in a straight line.
        hero->transform().SetPosition({0, 0, distance});
    }
    // True once the enemy is in the case's state.
    bool InState(const std::string& state) const {
        if (melee) {
            // Special is not an AttackState value, so it is read from the animator's first layer.
            if (state == "Special") return melee->Anim->GetCurrentAnimatorStateInfo(0).IsName("Special");
            // The enum's value is the index, so the order here must follow AttackState: value 3
            // reads as Chase.
            static const char* names[] = {"Idle", "Rampage", "Patrol", "Chase", "Attack", "Dead"};
            return state == names[static_cast<int>(melee->AttackState)];
        }
        if (state == "Unaware") return !ranged->_targetLook.Target;
        if (state == "Engaged") return static_cast<bool>(ranged->_targetLook.Target);
        // Either flag counts, so one state name covers laser and other attacks.
        if (state == "Attacking") return ranged->_debug.Attack || ranged->isShootingLaser;
        return false;
    }
    bool Dead() const { return melee ? melee->isDead : !ranged->_health.isAlive; }
    // What the hero's gun does to it: the bullet's by-name blow, and its direct call on a gunner.
    void Blow() {
        // One more than the health left, so a single blow kills: at 100 it deals 101. The ranged
        // blow goes by maximum health, which covers any current value.
        if (melee) Component::SendMessage(*enemy, "RecieveDamage", melee->Health + 1.0f);
        if (ranged) ranged->Damage(ranged->_health.MaxHealth + 1.0f);
    }
};

TEST_P(LethalBlow, KillsTheEnemyInThatStateAndCountsOnce) {
    const StateCase& c = GetParam();
    Place(c.stance);
    // A Ref rather than the raw pointer, so that the last check can tell whether the object has
    // been destroyed.
    Ref<SceneObject> body = enemy;
    // Checked before any frame passes, as a state that holds right after spawning could be gone
    // one frame later.
    bool reached = InState(c.state);
    // 60 * 20 = 1200 frames, which is 20 seconds at 60 frames a second.
    for (int frame = 0; frame < 60 * 20 && !reached; ++frame) {
        Frames(1);
        // An enemy that dies by itself on reaching the state does not count, as the blow would
        // then land on a corpse.
        reached = InState(c.state) && !Dead();
    }
    ASSERT_TRUE(reached) << c.kind << " never reached " << c.state << " in 20 s";
    Blow();
    RunFor(0.5f);
    EXPECT_TRUE(Dead()) << "the blow left it standing";
    EXPECT_EQ(kills, 1);
    // Goes through the raw pointers again, so the body must still exist half a second after the
    // first blow.
    Blow();
    RunFor(0.5f);
    EXPECT_EQ(kills, 1) << "a blow on the dead counts again";
    // Outlasts the wreck time for every kind, flyer or not. Afterwards the body may be either
    // destroyed or merely inactive.
    RunFor(game::AIBehaviour::kFlyWreckTime + 1.0f);
    EXPECT_TRUE(!body || !body->activeInHierarchy()) << "still in play after its death";
}

// GoogleTest builds a fresh fixture for each case, so the kill count starts at zero every time.
// Rampage and Patrol share the Unaware stance and differ only in the state the loop waits for.
INSTANTIATE_TEST_SUITE_P(
    EveryKindEveryState, LethalBlow,
    ::testing::Values(StateCase{"Brawler", "Rampage", Stance::Unaware},
                      StateCase{"Brawler", "Patrol", Stance::Unaware}, StateCase{"Brawler", "Chase", Stance::InSight},
                      StateCase{"Brawler", "Attack", Stance::Close},                       StateCase{"Boss", "Rampage", Stance::Unaware}, StateCase{"Boss", "Patrol", Stance::Unaware}, StateCase{"Boss", "Chase", Stance::InSight},
                      StateCase{"Boss", "Attack", Stance::Close}, StateCase{"Boss", "Special", Stance::Close},
                      StateCase{"Gunner", "Rampage", Stance::Unaware}, StateCase{"Gunner", "Patrol", Stance::Unaware},
                      StateCase{"Gunner", "Chase", Stance::InSight}, StateCase{"Gunner", "Attack", Stance::Close},
                      StateCase{"LaserTurret", "Unaware", Stance::Unaware},
                      StateCase{"LaserTurret", "Attacking", Stance::Close},
                      StateCase{"RouteWalker", "Unaware", Stance::Unaware},
                      StateCase{"RouteWalker", "Engaged", Stance::InSight},
                      StateCase{"RouteWalker", "Attacking", Stance::Close},
                      StateCase{"LaserDrone", "Unaware", Stance::Unaware},
                      StateCase{"LaserDrone", "Attacking", Stance::Close},
                      StateCase{"KamikazeDrone", "Unaware", Stance::Unaware},
                      StateCase{"KamikazeDrone", "Engaged", Stance::InSight},
                      StateCase{"KamikazeDrone", "Attacking", Stance::Close}),
    CaseName);

}  // namespace
