// Ranged and flying enemies (AIBehaviour) and the gunner (ShootingBehaviour).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/BulletAttribute.h"
#include "content/EnemyTemplates.h"
#include "enemies/AIBehaviour.h"
#include "enemies/FieldOfView.h"
#include "enemies/ShootingBehaviour.h"
#include "enemies/WaypointProgressTrackerAI.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/kits/WeaponPool.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/enemies/EnemyFixture.h"

using namespace engine;
using game::AIBehaviour;
using Kind = game::AIBehaviour::Shoot::ShootBehaviour;
using Category = game::AIBehaviour::Catogary;
using game::State;

namespace {

// Counts the "Damage" messages that reach the hero.
class DamageProbe : public Component {
public:
    int hits = 0;
    float total = 0;
    // Both numbers are kept because a laser test needs the amount as well as the count: one hit
    // must carry exactly the enemy's damage.
    void Damage(float amount) {
        ++hits;
        total += amount;
    }
    GS_METHODS();
};
// Makes Damage callable by its name. The enemies know nothing of this class and reach it only
// through a message, so without the entry the probe would count nothing.
GS_DEFINE_METHODS(DamageProbe, Component, GS_MF(DamageProbe, Damage))

class RangedTest : public enemy_test::EnemyTest {
protected:
    AIBehaviour* ai = nullptr;
    SceneObject* enemy = nullptr;
    DamageProbe* probe = nullptr;

    // An enemy at the origin facing +Z, the hero at `heroAt` with an aim point child.
    void Build(Category category, Kind kind, const Vec3& heroAt, const std::function<void(Scene&, AIBehaviour&)>& configure = nullptr) {
        // The enemy is put together inside the arena's setup, and configure runs at its end, so a
        // test can change any default before the first frame. Each Build replaces the three
        // pointers above.
        Arena(heroAt, [&](Scene& s) {
            probe = &hero->AddComponent<DamageProbe>();
            s.CreateObject("Chest", &hero->transform())->transform().SetLocalPosition({0, 1, 0});
            enemy = s.CreateObject("Ranged");
            enemy->SetLayer(9);
            ai = &enemy->AddComponent<AIBehaviour>();
            ai->_catogary = category;
            ai->_shoot._behaviour = kind;
            // The two ranges split the tests: a hero at 5 is inside both and gets attacked, one
            // about 17 away is only detected, and one at 90 is not noticed at all.
            ai->_shoot.ShootRange = 10.0f;
            ai->_shoot.DetectRange = 30.0f;
            ai->_shoot.TargetMask = LayerBit(10);
            SceneObject* bar = s.CreateObject("Bar", &enemy->transform());
            bar->AddComponent<Canvas>();
            ai->_health.FG = &s.CreateObject("FG", &bar->transform())->AddComponent<Image>();
            if (configure) configure(s, *ai);
        });
    }
    // Frames until the detection pass has seen the hero in range; false if it never does.
    bool UntilInRange(int maxFrames = 30) {
        // Steps one frame at a time to stop on the very frame the flag turns true. The first shot
        // comes a frame later, so tests can count shots from the next Frames call.
        for (int k = 0; k < maxFrames; ++k) {
            Frames(1);
            if (ai->_debug.Attack) return true;
        }
        return false;
    }
    SceneObject* Muzzle(Scene& s, const char* name) {
        // Hangs on the current enemy, so it may be called only once Build has created that object,
        // as from inside configure.
        SceneObject* m = s.CreateObject(name, &enemy->transform());
        m->transform().SetLocalPosition({0, 1, 0.5f});
        return m;
    }
};

TEST_F(RangedTest, FirstShotComesOnTheFirstFrameInRange) {
    Build(Category::Static, Kind::Laser, {0, 0, 5}, [&](Scene& s, AIBehaviour& a) {
        a._shoot.Bullet = content::LaserBeam();
        a._shoot.ShootPoints = {&Muzzle(s, "Muzzle")->transform()};
    });
    Frames(1);  // the beams are mounted when the enemy starts
    // One beam is mounted for each shoot point. They all exist from the start and are only
    // switched on and off by the shots.
    ASSERT_EQ(ai->_shoot.Lasers.size(), 1u);
    EXPECT_FALSE(ai->_shoot.Lasers[0]->gameObject().activeSelf()) << "beams start switched off";
    ASSERT_TRUE(UntilInRange());
    // Seeing the hero in range and firing happen on separate frames: no hit yet on the frame that
    // set the flag, then one hit on the next.
    EXPECT_EQ(probe->hits, 0);
    Frames(1);
    EXPECT_TRUE(ai->isShootingLaser);
    EXPECT_TRUE(ai->_shoot.Lasers[0]->gameObject().activeSelf());
    EXPECT_EQ(probe->hits, 1);
    EXPECT_FLOAT_EQ(probe->total, ai->_health.Damage);
}

TEST_F(RangedTest, LasersDamageEveryFrameForLaserTime) {
    // The same half second of laser is run at two frame rates. Damage is dealt once per frame and
    // not scaled by time, so 60 frames a second give 30 hits and 30 give only 15.
    for (auto [dt, frames] : {std::pair{1.0f / 60.0f, 30}, std::pair{1.0f / 30.0f, 15}}) {
        SCOPED_TRACE(frames);
        Build(Category::Static, Kind::Laser, {0, 0, 5}, [&](Scene& s, AIBehaviour& a) {
            a._shoot.Bullet = content::LaserBeam();
            a._shoot.ShootPoints = {&Muzzle(s, "Muzzle")->transform()};
            // Lies between whole frames at both rates: 30/60 and 15/30 are 0.5 and still inside,
            // the next frames end at about 0.517 and 0.533. Rounding therefore cannot shift the
            // count by one.
            a._shoot.LaserTime = 0.51f;
            // Keeps a second burst out of the 40 frames counted, which last about 0.67 s and 1.33
            // s.
            a._shoot.FireRate = 10.0f;
        });
        ASSERT_TRUE(UntilInRange());
        Frames(40, dt);
        EXPECT_EQ(probe->hits, frames) << "the damage per shot follows the frame rate";
        EXPECT_FALSE(ai->isShootingLaser);
        EXPECT_FALSE(ai->_shoot.Lasers[0]->gameObject().activeSelf());
    }
}

// Sound and animation play for both shoot types, but only Custom takes bullets from the pool. With
// WeaponSystem the pool stays untouched and Bullets stays empty.
TEST_F(RangedTest, BulletAttackSpawnsFromTheKitPoolOnlyWithTheCustomShootType) {
    using Type = AIBehaviour::Shoot::ShootType;
    for (Type type : {Type::WeaponSystem, Type::Custom}) {
        SCOPED_TRACE(static_cast<int>(type));
        WeaponPool* pool = nullptr;
        Build(Category::Ground, Kind::Bullet, {0, 0, 5}, [&](Scene& s, AIBehaviour& a) {
            pool = &s.CreateObject("Kit")->AddComponent<WeaponPool>();
            a._shoot._shootType = type;
            a._shoot.SpawnPoint = {&Muzzle(s, "MuzzleL")->transform(), &Muzzle(s, "MuzzleR")->transform()};
            a._shoot._Bullet = content::KitBullet();
            a._shoot._ShootForce = 100.0f;
            enemy->AddComponent<Animator>().controller = content::RangedEnemyController();
            auto& sound = enemy->AddComponent<AudioSource>();
            sound.playOnAwake = false;
            sound.clip = clips::Tone("Zap", 440, 0.5f);
        });
        ASSERT_TRUE(UntilInRange());
        Frames(6);  // past the short cross-fade into "Attack"
        EXPECT_TRUE(enemy->GetComponent<AudioSource>()->isPlaying());
        EXPECT_TRUE(ai->_debug.Anim->GetCurrentAnimatorStateInfo(0).IsName("Attack")) << "the trigger fired";
        if (type == Type::WeaponSystem) {
            EXPECT_EQ(pool->pool().SpawnedCount(), 0u);
            EXPECT_FALSE(ai->Bullets);
        } else {
            // One bullet for each of the two spawn points, from a single shot.
            EXPECT_EQ(pool->pool().SpawnedCount(), 2u);
            ASSERT_TRUE(ai->Bullets);
            EXPECT_GT(Dot(ai->Bullets->GetComponent<RigidBody>()->velocity(), Vec3::Forward()), 0.5f);
        }
    }
}

TEST_F(RangedTest, UntaggedColliderInRangeSetsAttackWithoutTargetAndTheEnemyWaits) {
    Build(Category::Fly, Kind::Melee, {0, 0, 5}, [&](Scene&, AIBehaviour&) {
        // The hero keeps its layer and loses only its tag. The detection sphere still finds its
        // collider, which sets Attack, but the search for a target accepts only objects tagged
        // "Player".
        hero->SetTag("Untagged");
        auto& tracker = enemy->AddComponent<game::WaypointProgressTrackerAI>();
        tracker.target = &scene().CreateObject("RouteTarget")->transform();
        // Gives the flyer a route to follow, so that standing still means it was held back and not
        // that it had nowhere to go.
        tracker.target->SetPosition({20, 0, 0});
    });
    ASSERT_TRUE(UntilInRange());
    EXPECT_FALSE(ai->_targetLook.Target);
    const Vec3 before = enemy->transform().position();
    Frames(10);
    EXPECT_EQ(enemy->transform().position(), before) << "neither roaming nor attacking";
    EXPECT_EQ(probe->hits, 0);
}

// The hero at 5, a player at 20 and one about 3.6 away all qualify. The winner is whichever comes
// last in the physics query, so neither the nearest nor the farthest is promised.
TEST_F(RangedTest, LastListedPlayerIsTheTargetWhateverItsDistance) {
    Build(Category::Static, Kind::Melee, {0, 0, 5}, [&](Scene& s, AIBehaviour&) {
        for (Vec3 at : {Vec3{0, 0, 20}, Vec3{3, 0, 2}}) {
            SceneObject* other = s.CreateObject("Other");
            other->SetTag("Player");
            other->SetLayer(10);
            other->transform().SetPosition(at);
            other->AddComponent<SphereCollider>();
        }
        // On the target layer but without the tag. It appears in the query and must be passed
        // over, even if it is listed last.
        SceneObject* decoy = s.CreateObject("Decoy");
        decoy->SetLayer(10);
        decoy->AddComponent<SphereCollider>();
    });
    Frames(8);
    // Repeats the enemy's own search with the same centre, range and mask, and takes the last
    // tagged entry. The test thus follows the query's order and does not assume one.
    std::vector<Collider*> listed = Physics::OverlapSphere({0, 0, 0}, 30.0f, LayerBit(10));
    Transform* expected = nullptr;
    for (Collider* c : listed)
        if (c->gameObject().CompareTag("Player")) expected = &c->transform();
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(ai->_targetLook.Target.Get(), expected);
    EXPECT_EQ(AIBehaviour::FindClosetTarget({}), nullptr);
}

TEST_F(RangedTest, ShotTriggersFireOnEveryGunTaggedWhenTheEnemyStarted) {
    SceneObject* otherGun = nullptr;
    Build(Category::Static, Kind::Melee, {0, 0, 5}, [&](Scene& s, AIBehaviour&) {
        for (SceneObject** slot : {&otherGun}) {
            *slot = s.CreateObject("OtherEnemysGun");
            (*slot)->SetTag("Guns");
            (*slot)->AddComponent<Animator>().controller = content::GunController();
        }
        SceneObject* own = s.CreateObject("OwnGun", &enemy->transform());
        own->SetTag("Guns");
        own->AddComponent<Animator>().controller = content::GunController();
        // Tagged but without an Animator. It still gets an entry in the list, so firing the
        // triggers has to cope with an entry that has nothing to play.
        s.CreateObject("Unanimated")->SetTag("Guns");
    });
    Frames(1);
    // Created after the first frame, when the list had already been taken. The list is not
    // refreshed, so this gun stays in "Rest" while the others recoil, the other enemy's included.
    SceneObject* late = scene().CreateObject("LateGun");
    late->SetTag("Guns");
    late->AddComponent<Animator>().controller = content::GunController();
    ASSERT_EQ(ai->_debug.GunsAnim.size(), 3u) << "one entry per tagged object, animator or not";
    ASSERT_TRUE(UntilInRange());
    Frames(2);
    EXPECT_TRUE(otherGun->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Recoil"));
    EXPECT_TRUE(scene().Find("OwnGun")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Recoil"));
    EXPECT_TRUE(late->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
}

TEST_F(RangedTest, FlyingEnemyHoversFacingATargetBetweenTheRanges) {
    // The hero is about 17 away, the root of 64 + 225: beyond the shoot range of 10 and inside the
    // detection range of 30. The route target lies on the opposite side, so any drift along the
    // route would show.
    Build(Category::Fly, Kind::Laser, {8, 0, 15}, [&](Scene&, AIBehaviour&) {
        auto& tracker = enemy->AddComponent<game::WaypointProgressTrackerAI>();
        tracker.target = &scene().CreateObject("RouteTarget")->transform();
        tracker.target->SetPosition({-20, 0, 0});
    });
    Frames(10);
    ASSERT_TRUE(ai->_targetLook.Target);
    ASSERT_FALSE(ai->_debug.Attack);
    const Vec3 at = enemy->transform().position();
    Frames(20);
    EXPECT_NEAR(Distance(enemy->transform().position(), at), 0.0f, 1e-5f);
    Vec3 toHero = (hero->transform().position() - at).Normalized();
    EXPECT_NEAR(Dot(enemy->transform().forward(), toHero), 1.0f, 1e-4f);

    // Without a target it glides toward its route target instead.
    hero->SetActive(false);
    // With the hero switched off, the target is lost and the flyer takes up its route again, here
    // to the left by more than 1 in 20 frames.
    Frames(20);
    EXPECT_LT(enemy->transform().position().x, at.x - 1.0f);
}

TEST_F(RangedTest, KamikazeContactHurtsTheTargetAndKillsTheDrone) {
    Build(Category::Fly, Kind::Drone_Kamikaze, {0, 0, 5});
    // Lets a detection pass find the hero first. The contact is then made by calling the handler
    // directly, so the drone need not fly there.
    Frames(8);
    ASSERT_TRUE(ai->_targetLook.Target);
    ai->OnTriggerEnter(*scene().Find("Floor")->GetComponent<Collider>());
    EXPECT_TRUE(ai->_health.isAlive) << "the floor is not on the target mask";
    ai->OnTriggerEnter(*hero->GetComponent<Collider>());
    EXPECT_EQ(probe->hits, 1);
    EXPECT_FALSE(ai->_health.isAlive);
    // The drone died on the previous contact, so this one must deal no damage and add no second
    // kill.
    ai->OnTriggerEnter(*hero->GetComponent<Collider>());
    EXPECT_EQ(probe->hits, 1) << "the falling wreck does not strike again";
    EXPECT_EQ(kills, 1);
}

TEST_F(RangedTest, AnyRangedKillPaysFiftyInFreeRoamAndEndsByCategory) {
    for (Category c : {Category::Ground, Category::Static, Category::Fly}) {
        SCOPED_TRACE(static_cast<int>(c));
        Settings::SetInt("Mode", 0);
        // Coins and the kill count outlast a scene, so each category starts again from clean
        // values.
        game::SaveData::Instance = std::make_shared<game::SaveData>();
        kills = 0;
        SceneObject* turret = nullptr;
        Build(c, Kind::Melee, {0, 0, 90}, [&](Scene& s, AIBehaviour& a) {
            // The turret is set for every category, so what happens to it below depends on the
            // category alone: only the static enemy's turret gets a body to fall with.
            turret = s.CreateObject("Head", &enemy->transform());
            a.Turret = turret;
            a._health.DeadBlast = content::EnemyDeathBlast();
        });
        Frames(1);
        // Health starts at 200, so 150 by name leaves 50 and the enemy lives. The first 60 after
        // that kills, and the second finds it dead and must not pay or count again.
        Component::SendMessage(*enemy, "Damage", 150.0f);
        EXPECT_TRUE(ai->_health.isAlive);
        EXPECT_NEAR(ai->_health.CurrentHealth, 50.0f, 1e-4f);
        ai->Damage(60.0f);
        ai->Damage(60.0f);
        EXPECT_FALSE(ai->_health.isAlive);
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(game::SaveData::Instance->Coins, 50);
        EXPECT_FALSE(scene().Find("Bar")) << "the health bar canvas is switched off";
        SceneObject* blast = scene().Find("EnemyDeathBlast");
        ASSERT_NE(blast, nullptr);
        EXPECT_NEAR(blast->transform().position().y, 1.0f, 1e-4f);
        // Just past the 2 s after which the enemy is switched off. It is deactivated and not
        // destroyed, so the enemy and turret pointers can still be read afterwards.
        RunFor(2.1f);
        EXPECT_EQ(enemy->activeSelf(), c == Category::Fly) << "walkers and turrets switch off after 2 s";
        // Build adds no RigidBody, so one found here was added by the death. The flyer gets it on
        // itself and stays active to fall.
        EXPECT_EQ(enemy->GetComponent<RigidBody>() != nullptr, c == Category::Fly);
        EXPECT_EQ(turret->GetComponent<RigidBody>() != nullptr, c == Category::Static);
    }
    Settings::SetInt("Mode", 1);
    game::SaveData::Instance = std::make_shared<game::SaveData>();
    Build(Category::Ground, Kind::Melee, {0, 0, 90});
    Frames(1);
    ai->Damage(500.0f);
    EXPECT_EQ(game::SaveData::Instance->Coins, 0) << "no coins in story mode";
}

// --- The gunner ---

class GunnerTest : public enemy_test::EnemyTest {
protected:
    game::ShootingBehaviour* gunner = nullptr;
    SceneObject* muzzle = nullptr;
    void Build(const Vec3& heroAt) {
        Arena(heroAt, [&](Scene& s) {
            SceneObject* g = s.CreateObject("Gunner");
            g->AddComponent<Animator>().controller = content::MeleeEnemyController(true);
            g->AddComponent<NavAgent>();
            auto& view = g->AddComponent<game::FieldOfView>();
            view.viewAngle = 120.0f;
            view.targetMask = LayerBit(10);
            gunner = &g->AddComponent<game::ShootingBehaviour>();
            muzzle = s.CreateObject("Muzzle", &g->transform());
            muzzle->transform().SetLocalPosition({0, 1, 0.5f});
            // The muzzle is the object that turns toward the aim point, and the bullet leaves
            // along it.
            gunner->LookObject = muzzle;
            gunner->Bullet = content::GunnerBullet();
            gunner->BulletForce = 8.0f;
            gunner->ShootDamage = 33.0f;
            gunner->EnemyLayerMask = LayerBit(10) | LayerBit(4);
        });
    }
};

TEST_F(GunnerTest, ShotSpreadIsOneSidedAndExactAtFullAccuracy) {
    Build({0, 0, 10});
    const Vec3 aim{2, 3, 4};
    float maxDx = 0, maxDy = 0;
    // The spread only ever adds to x and y, from 0 up to 5, and leaves z alone. Many draws are
    // needed to show that offsets above 4 occur on both axes.
    for (int k = 0; k < 500; ++k) {
        Vec3 p = gunner->FindTargetPositionUsingAccuracy(aim);
        EXPECT_GE(p.x, aim.x);
        EXPECT_LE(p.x, aim.x + 5.0f);
        EXPECT_GE(p.y, aim.y);
        EXPECT_LE(p.y, aim.y + 5.0f);
        EXPECT_EQ(p.z, aim.z);
        maxDx = std::max(maxDx, p.x - aim.x);
        maxDy = std::max(maxDy, p.y - aim.y);
    }
    EXPECT_GT(maxDx, 4.0f);
    EXPECT_GT(maxDy, 4.0f);
    // Full accuracy shrinks the offset to exactly zero, so the point comes back unchanged and can
    // be compared without a tolerance.
    gunner->accuracy = 1.0f;
    EXPECT_EQ(gunner->FindTargetPositionUsingAccuracy(aim), aim);
}

TEST_F(GunnerTest, BulletIsAimedArmedAndPushedAndALostTargetSendsTheGunnerBackToChase) {
    Build({0, 0, 10});
    // Removes the random spread; otherwise the direction checks below would fail on most shots.
    gunner->accuracy = 1.0f;
    SceneObject* aim = scene().CreateObject("Aim", &hero->transform());
    aim->transform().SetLocalPosition({0, 1, 0});
    game::FieldOfView& view = *gunner->View;
    view.Target = &hero->transform();
    // Target is the hero itself, while LookAt is the point one unit above it. The shot goes toward
    // LookAt, and the direction checked below is taken from that point.
    view.LookAt = &aim->transform();
    gunner->AttackState = State::Attack;

    gunner->InstantiateBullet();
    auto bullets = scene().FindObjectsOfType<game::BulletAttribute>();
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_FLOAT_EQ(bullets[0]->DamageAmount, 33.0f);
    EXPECT_EQ(bullets[0]->targetLayerMask, LayerBit(10) | LayerBit(4));
    EXPECT_EQ(bullets[0]->EnemyLayer, 10);
    Vec3 toAim = (aim->transform().position() - muzzle->transform().position()).Normalized();
    EXPECT_NEAR(Dot(muzzle->transform().forward(), toAim), 1.0f, 1e-4f);
    Frames(2);  // the impulse lands at the next physics step
    EXPECT_GT(Dot(bullets[0]->GetComponent<RigidBody>()->velocity(), toAim), 30.0f);
    EXPECT_EQ(gunner->AttackState, State::Attack) << "a live target keeps the attack";

    // The target's parent is switched off: the gunner looks again.
    SceneObject* holder = scene().CreateObject("Holder");
    // The hero's own switch stays on and only its new parent goes off. The gunner must therefore
    // judge the target by whether it is active in the whole hierarchy.
    hero->transform().SetParent(&holder->transform());
    holder->SetActive(false);
    // Switched off first, so that finding it on afterwards proves the gunner enabled it. Target
    // and LookAt must both be cleared, or the old hero would still count as found.
    view.SetEnabled(false);
    gunner->InstantiateBullet();
    EXPECT_EQ(gunner->AttackState, State::Chase);
    EXPECT_TRUE(view.enabled());
    EXPECT_FALSE(view.Target);
    EXPECT_FALSE(view.LookAt);
}

}  // namespace
