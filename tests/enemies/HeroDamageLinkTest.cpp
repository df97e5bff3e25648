// The enemies' and the weapon kit's routes into the hero's health: the "Damage" receiver on the
// hero, and the kit's four hooks filled by WeaponKitLink.
#include <gtest/gtest.h>

#include "combat/HealthManager.h"
#include "combat/HeroDamageReceiver.h"
#include "content/EnemyTemplates.h"
#include "enemies/AIBehaviour.h"
#include "enemies/EnemyLinks.h"
#include "engine/kits/Projectile.h"
#include "engine/kits/Weapon.h"
#include "engine/kits/WeaponController.h"
#include "engine/kits/WeaponHooks.h"
#include "engine/kits/WeaponPool.h"
#include "engine/physics/SphereCollider.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Sends hits to the hero by message, link, projectile, ray and enemy bullet, and reads the outcome
// from the HealthManager and its bar. SetUp builds a HUD with the 500 point pool, a hero with a
// collider and a receiver, and a weapon pool, then runs a frame before any test starts. Each test
// begins from the full pool, so the expected values are running totals within that test.
class HeroDamageLinkTest : public EngineTest {
protected:
    game::HealthManager* health = nullptr;
    SceneObject* hero = nullptr;
    Image* bar = nullptr;

    void SetUp() override {
        Settings::SetInt("Mode", 0);  // 500 health
        MakeScene([&](Scene& s) {
            SceneObject* hud = s.CreateObject("HealthHud");
            bar = &hud->AddComponent<Image>();
            health = &hud->AddComponent<game::HealthManager>();
            health->HealthBar = bar;
            hero = s.CreateObject("Robot");
            hero->SetTag("Player");
            hero->SetLayer(10);
            hero->AddComponent<SphereCollider>();
            hero->AddComponent<game::HeroDamageReceiver>();
            s.CreateObject("Kit")->AddComponent<WeaponPool>();
        });
        Frames(1);
    }
    // The hooks and the singleton are static and outlive the test, so they are cleared here to
    // keep the next one from reaching a destroyed scene.
    ~HeroDamageLinkTest() override {
        WeaponHooks::Reset();
        game::HealthManager::Instance = nullptr;
    }
};

TEST_F(HeroDamageLinkTest, DamageMessagesFromEnemiesHurtTheHero) {
    // 500 - 40 leaves 460, and the 60 below leaves 400, which fills 400 / 500 = 0.8 of the bar.
    Component::SendMessage(*hero, "Damage", 40.0f);
    EXPECT_FLOAT_EQ(health->Health, 460.0f);
    game::EnemyLinks::HurtHero(60.0f);  // a melee blow's route
    EXPECT_FLOAT_EQ(health->Health, 400.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.8f);
}

TEST_F(HeroDamageLinkTest, KitHooksReachTheHealthPoolThroughTheirOwnRoutes) {
    // Direct hit through the singleton.
    SceneObject* shot = WeaponPool::Active()->Spawn(content::KitBullet(), {}, Quat::Identity());
    // Impact is called directly, so no flight or collision is involved; the kit bullet takes 15 of
    // the 500.
    shot->GetComponent<Projectile>()->Impact(*hero, {});
    EXPECT_FLOAT_EQ(health->Health, 485.0f);

    // The ray route searches the scene: it works even without the singleton.
    game::HealthManager::Instance = nullptr;
    // Puts the hero in the ray's path, so that its 25 damage takes 485 down to 460.
    hero->transform().SetPosition({0, 0, 5});
    SceneObject* gun = scene().CreateObject("Gun");
    auto& ray = gun->AddComponent<Weapon>();
    ray.kind = Weapon::Kind::Ray;
    ray.damage = 25;
    Frames(1);
    EXPECT_TRUE(ray.Fire());
    EXPECT_FLOAT_EQ(health->Health, 460.0f);
    // Put back before the launcher part, which runs with the singleton in place again.
    game::HealthManager::Instance = health;

    // The launcher gate follows the bar.
    auto& controller = gun->AddComponent<WeaponController>();
    controller.weapons = {&ray};
    Frames(60);
    EXPECT_TRUE(controller.LaunchWeapon());
    // Only the bar is emptied while Health is still 460, which shows that the gate reads the bar
    // and not the number.
    bar->SetFillAmount(0.0f);
    Frames(60);
    EXPECT_FALSE(controller.LaunchWeapon());
}

TEST_F(HeroDamageLinkTest, GunnerBulletsAreArmedThroughTheirBulletAttribute) {
    SceneObject* bullet = scene().Instantiate(content::GunnerBullet(), {}, Quat::Identity());
    // Armed before it is moved onto the hero, so the contact already carries the 45 damage: 500 -
    // 45 = 455.
    game::EnemyLinks::ArmEnemyBullet(*bullet, 10, LayerBit(10), 45.0f);
    EXPECT_TRUE(game::EnemyLinks::Get().heroAlive());
    bullet->transform().SetPosition(hero->transform().position());
    // Contact is found as frames run, not at the moment the position is set.
    Frames(3);
    EXPECT_FLOAT_EQ(health->Health, 455.0f);
}

}  // namespace
