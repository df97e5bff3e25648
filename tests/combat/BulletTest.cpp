// The hero's pooled bullets: what a hit deals to each kind of enemy, impact effects, and the
// bullet's and effects' way back into the pool "VBullet".
#include <gtest/gtest.h>

#include "combat/Bullet.h"
#include "combat/Despawn.h"
#include "combat/EnemyCarHealth.h"
#include "content/EnemyTemplates.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "tests/combat/DamageFixture.h"

using namespace engine;
using namespace combat_test;

namespace {

// Half a metre per physics step: thin targets are not stepped over (the physics does not sweep
// fast bodies, whatever their collision detection mode).
constexpr float kSpeed = 25.0f;  // m/s

// Fires real pooled bullets through the physics. Flight times follow from the speed: ten metres at
// 25 m/s take 0.4 seconds, so waiting 0.6 seconds covers a hit.
class BulletTest : public DamageTest {
protected:
    // Declared before the bullet prefab, whose builder reads it through this when a bullet is
    // made.
    PrefabRef impact = Recorder("Impact");
    PrefabRef bulletPrefab = MakePrefab("HeroBullet", [this](Scene& s) {
        SceneObject* o = s.CreateObject("HeroBullet");
        auto& rb = o->AddComponent<RigidBody>();
        rb.mass = 0.05f;
        rb.useGravity = false;
        rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
        o->AddComponent<SphereCollider>().radius = 0.1f;
        o->AddComponent<game::Bullet>().ImpactEffect = impact;
        return o;
    });

    // Has to be the pool that the bullet itself returns to and takes its effects from, or the
    // IsSpawned checks would look in the wrong place.
    ObjectPool& pool() { return PoolManager::Get("VBullet"); }

    // A bullet from the pool at `from` flying toward `to`, armed as the gun arms it.
    SceneObject* Fire(const Vec3& from, const Vec3& to, LayerMask targets, float damage) {
        // The spawned bullet may be a reused one, so target layers, damage and velocity are all
        // set anew on each shot, before the next physics step can move it.
        SceneObject* b = pool().Spawn(bulletPrefab, from, Quat::LookRotation(to - from));
        auto* bullet = b->GetComponent<game::Bullet>();
        bullet->TargetLayer = targets;
        bullet->DamageAmount = damage;
        b->GetComponent<RigidBody>()->SetVelocity((to - from).Normalized() * kSpeed);
        return b;
    }
    // Looks among inactive objects too, so an effect that has gone back to the pool is still found
    // and can be asked about.
    SceneObject* Impact() { return scene().FindIncludingInactive("Impact"); }
};

TEST_F(BulletTest, AMeleeEnemyTakesTheBulletsDamageThroughRecieveDamage) {
    game::BaseBehaviour* brawler = nullptr;
    Build([&](Scene& s) {
        brawler = s.Instantiate(content::MeleeBrawler(), {0, 0, 10}, Quat::Euler(0, 180, 0))
                      ->GetComponent<game::BaseBehaviour>();
    });
    const float before = brawler->Health;
    SceneObject* b = Fire({0, 1.0f, 0}, {0, 1.0f, 10}, LayerBit(kEnemyLayer), 35.0f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(before - brawler->Health, 35.0f);
    EXPECT_FALSE(pool().IsSpawned(b)) << "back in the pool at the hit";
    ASSERT_NE(Impact(), nullptr);
    EXPECT_TRUE(pool().IsSpawned(Impact()));
    EXPECT_LT(Angle(Impact()->transform().rotation(), Quat::LookRotation(Vec3::Forward())), 1.0f)
        << "a hit's effect takes the bullet's rotation";
}

TEST_F(BulletTest, AnAIBehaviourTakesAFlat30WhateverTheBulletCarries) {
    game::AIBehaviour* turret = nullptr;
    Build([&](Scene& s) {
        turret = s.Instantiate(content::LaserTurret(), {0, 0, 10}, Quat::Identity())->GetComponent<game::AIBehaviour>();
    });
    const float before = turret->_health.CurrentHealth;
    // With 30 or less to start from, a loss that stops at zero could not be told from the flat
    // amount.
    ASSERT_GT(before, 30.0f);
    Fire({0, 1.0f, 0}, {0, 1.0f, 10}, LayerBit(kEnemyLayer), 75.0f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(before - turret->_health.CurrentHealth, 30.0f);
}

TEST_F(BulletTest, AWallOutsideTheTargetsLeavesAnEffectForTwoSecondsAndTheBulletReturnsAtOnce) {
    // The wall is given no layer, so it is not in the enemy mask the bullet is fired with.
    Build([&](Scene& s) {
        SceneObject* wall = s.CreateObject("Wall");
        wall->transform().SetPosition({0, 1, 10});
        wall->AddComponent<BoxCollider>().size = {6, 3, 0.5f};
    });
    SceneObject* b = Fire({0, 1.0f, 0}, {0, 1.0f, 10}, LayerBit(kEnemyLayer), 35.0f);
    int frames = 0;
    // Stepping one at a time stops at the hit, so the effect's two seconds can be measured from
    // there. The wall is about 20 steps away at half a metre each; the limit of 50 keeps a bullet
    // that never returns from looping forever.
    while (pool().IsSpawned(b) && frames < 50) {
        Steps(1);
        ++frames;
    }
    ASSERT_FALSE(pool().IsSpawned(b));
    ASSERT_NE(Impact(), nullptr);
    EXPECT_EQ(made->Count("Impact"), 1);
    EXPECT_NEAR(Impact()->transform().position().z, 10.0f, 0.6f) << "at the wall";
    EXPECT_EQ(Impact()->transform().rotation(), Quat::Identity()) << "a miss's effect has no rotation";
    // The two waits bracket the effect's life: still there after 1.9 seconds, gone after 2.05.
    Seconds(1.9f);
    EXPECT_TRUE(pool().IsSpawned(Impact()));
    Seconds(0.15f);
    EXPECT_FALSE(pool().IsSpawned(Impact()));
}

TEST_F(BulletTest, AnUnspentBulletReturnsAfterFiveSecondsAndComesBackAtRest) {
    Build(nullptr);
    // Fired 50 metres up in an empty scene, so only the time limit can end the flight, and no
    // effect may appear.
    SceneObject* b = Fire({0, 50, 0}, {0, 50, 1}, LayerBit(kEnemyLayer), 35.0f);
    Seconds(4.9f);
    EXPECT_TRUE(pool().IsSpawned(b));
    Seconds(0.15f);
    EXPECT_FALSE(pool().IsSpawned(b));
    EXPECT_EQ(Impact(), nullptr);

    // The same instance again: no velocity left over, and a fresh five seconds.
    SceneObject* again = pool().Spawn(bulletPrefab, {0, 50, 0}, Quat::Identity());
    // The rest of the test means something only if the pool hands back the same instance, so
    // anything else ends it here.
    ASSERT_EQ(again, b);
    EXPECT_EQ(again->GetComponent<RigidBody>()->velocity(), Vec3::Zero());
    // Time left over from the first flight would return the bullet early in this wait.
    Seconds(4.9f);
    EXPECT_TRUE(pool().IsSpawned(again));
}

TEST_F(BulletTest, AnEnemyCarOnTheTargetLayersTakesTheBulletsDamage) {
    SceneObject* car = nullptr;
    Build([&](Scene& s) {
        car = Car(s, "EnemyCar", {0, 0.8f, 10}, 90);
        car->SetLayer(kEnemyLayer);
        car->AddComponent<game::EnemyCarHealth>();
    });
    // Aimed at a height of 1.2 to strike the car, which is placed at 0.8.
    Fire({0, 1.2f, 0}, {0, 1.2f, 10}, LayerBit(kEnemyLayer), 35.0f);
    Seconds(0.6f);
    // The car starts at 100, and 100 - 35 leaves 65: the bullet's own damage, not the flat 30.
    EXPECT_FLOAT_EQ(car->GetComponent<game::EnemyCarHealth>()->Health, 65.0f);
}

TEST_F(BulletTest, DespawnTakesAPooledEffectBackAfterItsTime) {
    Build(nullptr);
    PrefabRef spark = MakePrefab("Spark", [](Scene& s) {
        SceneObject* o = s.CreateObject("Spark");
        o->AddComponent<game::Despawn>().Time = 0.5f;
        return o;
    });
    // The effect is spawned from the pool rather than created in the scene, so running out of time
    // must return it there. It is still out at 0.45 seconds and back by 0.55.
    SceneObject* fx = pool().Spawn(spark, {}, Quat::Identity());
    Seconds(0.45f);
    EXPECT_TRUE(pool().IsSpawned(fx));
    Seconds(0.1f);
    EXPECT_FALSE(pool().IsSpawned(fx));
    EXPECT_NE(scene().FindIncludingInactive("Spark"), nullptr) << "pooled, never destroyed";
}

}  // namespace
