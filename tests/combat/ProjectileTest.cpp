// Enemy projectiles on real physics: gunner bullets (trigger volumes that end themselves) and
// weapon-kit projectiles (handed back to the kit's pool).
#include <gtest/gtest.h>

#include "combat/BulletAttribute.h"
#include "combat/EnemyBullets.h"
#include "engine/kits/WeaponPool.h"
#include "tests/combat/CombatFixture.h"

using namespace engine;
using namespace combat_test;
using game::BulletAttribute;

namespace {

// Gunner must be called while the scene is being built. Launch comes after Build, so the frame
// that Build runs does not move the bullet.
class ProjectileTest : public CombatTest {
protected:
    SceneObject* bulletObj = nullptr;
    BulletAttribute* bullet = nullptr;
    SceneObject* trail = nullptr;
    SceneObject* hitEffect = nullptr;
    // Turns false once the bullet is destroyed. Check it before using bulletObj or bullet, which
    // are plain pointers and are not cleared.
    Ref<SceneObject> bulletRef;

    // A gunner bullet at `from`, flying along +Z at 20 m/s, aimed at the hero's layer.
    void Gunner(Scene& s, Vec3 from, float damage = 40.0f) {
        bulletObj = s.CreateObject("EnemyBullet");
        bulletObj->transform().SetPosition(from);
        trail = s.CreateObject("Trail", &bulletObj->transform());
        hitEffect = s.CreateObject("HitSpark");
        // Starts hidden, so finding it active later proves that the hit switched it on.
        hitEffect->SetActive(false);
        auto& col = bulletObj->AddComponent<SphereCollider>();
        col.radius = 0.1f;
        col.isTrigger = true;
        auto& rb = bulletObj->AddComponent<RigidBody>();
        rb.useGravity = false;
        // At 20 m/s a 0.02 s step covers 0.4 m, twice the bullet's 0.2 m diameter. Continuous
        // detection keeps it from skipping past thin colliders between steps.
        rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
        bullet = &bulletObj->AddComponent<BulletAttribute>();
        bullet->targetLayerMask = LayerBit(kHeroLayer);
        bullet->DamageAmount = damage;
        bullet->HitEffect = hitEffect;
        bulletRef = bulletObj;
    }
    void Launch() { bulletObj->GetComponent<RigidBody>()->SetVelocity({0, 0, 20}); }
};

// Follows one bullet through flight, a single hit, the halt with its effect shown, and removal
// after the linger time.
TEST_F(ProjectileTest, GunnerBulletHitsOnceStopsAndLingersItsDestroyTime) {
    Build(1, [&](Scene& s) {
        // Two overlapping hero colliders, entered in the same step: still one hit.
        Box(s, "Hero", {0, 1, 5}, {1, 2, 1}, kHeroLayer);
        SceneObject* limb = Box(s, "HeroArm", {0, 1, 5}, {1.2f, 0.5f, 1.2f}, kHeroLayer, true);
        (void)limb;
        Gunner(s, {0, 1, 0});
    });
    Launch();
    Seconds(0.5f);
    ASSERT_TRUE(bulletRef);
    // 300 - 40 = 260. Counting both hero colliders would leave 220.
    EXPECT_FLOAT_EQ(health->Health, 260.0f);
    EXPECT_EQ(log_.Count(LogLevel::Info, "Bullet Collide With Player"), 1);
    EXPECT_TRUE(hitEffect->activeSelf());
    EXPECT_FALSE(trail->activeSelf());
    EXPECT_LT(bulletObj->GetComponent<RigidBody>()->velocity().Magnitude(), 1e-4f);

    // Hit at about 0.2 s; DestroyTime (2 s) later it is gone.
    Seconds(1.5f);
    // About 2.0 s after launch, so roughly 1.8 s after the hit and inside the 2 s linger. The next
    // wait takes it to 2.4 s, past the end.
    EXPECT_TRUE(bulletRef);
    Seconds(0.4f);
    EXPECT_FALSE(bulletRef);
    EXPECT_FLOAT_EQ(health->Health, 260.0f);
}

// The pickup zone's near face is at z = 2.75, ahead of the hero at z = 6. The bullet must be gone
// by 0.5 s, so this ending has no 2 s linger.
TEST_F(ProjectileTest, GunnerBulletEndsWithoutDamageOnAnyOtherTrigger) {
    Build(1, [&](Scene& s) {
        Box(s, "PickupZone", {0, 1, 3}, {2, 2, 0.5f}, 0, true);
        Box(s, "Hero", {0, 1, 6}, {1, 2, 1}, kHeroLayer);
        Gunner(s, {0, 1, 0});
    });
    Launch();
    Seconds(0.5f);
    EXPECT_FALSE(bulletRef);
    EXPECT_FLOAT_EQ(health->Health, 300.0f);
    EXPECT_EQ(log_.Count(LogLevel::Info, "Bullet Collide With Player"), 0);
}

// The bullet starts inside the arm's box, which spans z = -0.25 to 1.25, and then crosses the
// glove on its way to the hero.
TEST_F(ProjectileTest, TheShootersOwnLimbsNeitherStopNorTakeItsShot) {
    SceneObject* arm = nullptr;
    Build(1, [&](Scene& s) {
        SceneObject* gunner = s.CreateObject("Gunner");
        gunner->transform().SetPosition({0, 0, 0});
        // An open hit box round the gun hand, and a limb of the shooter that is on the hero's layer.
        arm = Box(s, "GunArm", {0, 1, 0.5f}, {1, 1, 1.5f}, 0, true);
        arm->transform().SetParent(&gunner->transform());
        // The glove is on the target layer and hangs two levels below the gunner. Only its place
        // under Shooter can exempt it, and a check of the direct parent would not be enough.
        Box(s, "Glove", {0, 1, 1.5f}, {0.5f, 0.5f, 0.5f}, kHeroLayer, true)->transform().SetParent(&arm->transform());
        Box(s, "Hero", {0, 1, 6}, {1, 2, 1}, kHeroLayer);
        Gunner(s, {0, 1, 0.5f});
        // Set while the scene is being built, because the bullet already overlaps the arm in the
        // first frame.
        bullet->Shooter = gunner;
    });
    ASSERT_TRUE(bulletRef) << "ended in the gunner's own arm";
    Launch();
    Seconds(0.5f);
    // Still present because a bullet that hit lingers for 2 s.
    ASSERT_TRUE(bulletRef);
    EXPECT_EQ(log_.Count(LogLevel::Info, "Bullet Collide With Player"), 1) << "the hero took it, not the glove";
    EXPECT_FLOAT_EQ(health->Health, 260.0f);
}

// The bullet is never launched, so nothing but its own lifetime can end it. The two waits bracket
// the 10 s mark.
TEST_F(ProjectileTest, UnspentGunnerBulletIsGoneAfterTenSeconds) {
    Build(1, [&](Scene& s) { Gunner(s, {0, 1, 0}); });
    Seconds(9.9f);
    EXPECT_TRUE(bulletRef);
    Seconds(0.2f);
    EXPECT_FALSE(bulletRef);
}

struct KitCase {
    const char* name;
    int targetLayer;
    bool fromKitPool;  // spawned by the kit's pool (carries its pooled object) or placed bare
    float healthAfter;
};

class KitProjectile : public CombatTest, public ::testing::WithParamInterface<KitCase> {};

// Fires a rocket at a target 4 m away, then checks the damage and whether the shot went back to
// the kit's pool.
TEST_P(KitProjectile, DamagesOnlyThePlayerMaskAndIsAlwaysHandedBack) {
    const KitCase c = GetParam();
    auto rocket = MakePrefab("KitRocket", [](Scene& s) {
        SceneObject* shot = s.CreateObject("KitRocket");
        // Not a trigger, unlike the gunner's bullet, so the hit arrives as a solid collision.
        shot->AddComponent<SphereCollider>().radius = 0.2f;
        shot->AddComponent<RigidBody>().useGravity = false;
        auto& eb = shot->AddComponent<game::EnemyBullets>();
        eb.PlayerMask = LayerBit(kHeroLayer);
        eb.Damage = 75.0f;
        return shot;
    });
    WeaponPool* kit = nullptr;
    SceneObject* shot = nullptr;
    Build(0, [&](Scene& s) {
        Box(s, "Target", {0, 1, 4}, {2, 2, 1}, c.targetLayer);
        kit = &s.CreateObject("WeaponKit")->AddComponent<WeaponPool>();
    });
    if (c.fromKitPool)
        shot = kit->Spawn(rocket, {0, 1, 0}, Quat::Identity());
    else
        shot = scene().Instantiate(rocket, {0, 1, 0}, Quat::Identity());
    Steps(1);
    auto* eb = shot->GetComponent<game::EnemyBullets>();
    // For the bare shot both sides are null, so the comparison holds with or without a pool. The
    // next line tells the two cases apart.
    EXPECT_EQ(eb->objPool.Get(), shot->GetComponent<PooledObject>());
    EXPECT_EQ(eb->objPool.Get() != nullptr, c.fromKitPool);
    shot->GetComponent<RigidBody>()->SetVelocity({0, 0, 15});
    // Long enough for 7.5 m at 15 m/s. The target's near face is at z = 3.5, reached after about
    // 0.22 s.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(health->Health, c.healthAfter);
    // Handed back (hidden, free for the next shot), or, with no pool, simply left alone.
    EXPECT_EQ(shot->activeSelf(), !c.fromKitPool);
    // False in each case: the pooled shot has been returned, and the bare one never belonged to
    // the pool.
    EXPECT_EQ(kit->pool().IsSpawned(shot), false);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

// Mode 0 starts the hero at 500, so one hit of 75 leaves 425. The wall takes the shot without
// costing health, yet the rocket is still handed back.
INSTANTIATE_TEST_SUITE_P(Contacts, KitProjectile,
                         ::testing::Values(KitCase{"HeroHit", kHeroLayer, true, 425.0f},
                                           KitCase{"WallHit", 0, true, 500.0f},
                                           KitCase{"NoPool", kHeroLayer, false, 425.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
