// Rams by the hero's car: AI cars wreck above 60 km/h and pay 80 coins, props break, enemies with
// an AIBehaviour take 200, gunners take 50 (boss) or 200; enemy cars die once through their health.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "combat/DestroyCars.h"
#include "combat/EnemyCarHealth.h"
#include "combat/ShootingEnemyDied.h"
#include "content/EnemyTemplates.h"
#include "enemies/AIBehaviour.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/ShootingBehaviour.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/MinimapItem.h"
#include "tests/combat/DamageFixture.h"

using namespace engine;
using namespace combat_test;

namespace {

// A speed along +Z whose report by the vehicle's own formula (metres per second × 3.6, in float)
// is the closest one to `kmh` on the given side: -1 at or below, +1 above. Exactly 60 km/h is
// not a speed the vehicle can report; its two neighbours show where the threshold lies.
float MetresPerSecondFor(float kmh, int side) {
    auto reported = [](float v) { return Vec3{0, 0, v}.Magnitude() * Vehicle::kMsToKmh; };
    float v = kmh / Vehicle::kMsToKmh;
    while (reported(v) > kmh) v = std::nextafter(v, 0.0f);
    while (reported(std::nextafter(v, 1e9f)) <= kmh) v = std::nextafter(v, 1e9f);
    return side < 0 ? v : std::nextafter(v, 1e9f);  // v: the last at or below
}

class RamTest : public DamageTest {
protected:
    SceneObject* hero = nullptr;
    SceneObject* traffic = nullptr;
    game::DestroyCars* destroy = nullptr;
    MinimapItem* dot = nullptr;

    // The hero's car at the origin facing +Z and an AI car across its path `ahead` metres on.
    void BuildTraffic(float ahead, bool kinematicTraffic) {
        Build([&](Scene& s) {
            hero = PlayerCar(s, {0, 0.8f, 0});
            hero->AddComponent<game::ShootingEnemyDied>();
            traffic = Car(s, "TrafficCar", {0, 0.8f, ahead}, 90);
            traffic->GetComponent<RigidBody>()->isKinematic = kinematicTraffic;
            traffic->AddComponent<AIDriver>();
            dot = &traffic->AddComponent<MinimapItem>();
            destroy = &traffic->AddComponent<game::DestroyCars>();
            destroy->ExpolisionPareticles = Recorder("Explosion");
            destroy->DestroyedObj = Recorder("Wreck");
        });
    }
    void Drive(float metresPerSecond) { hero->GetComponent<RigidBody>()->SetVelocity({0, 0, metresPerSecond}); }
    bool Wrecked() const { return manager->KillCount == 1; }
};

// --- The 60 km/h threshold, on a contact whose ram speed is given exactly ---

struct ThresholdCase {
    const char* name;
    float kmh;
    int side;
    bool wrecks;
};
class RamThresholdTest : public RamTest, public testing::WithParamInterface<ThresholdCase> {};

TEST_P(RamThresholdTest, OnlyARamAbove60WrecksAnAICar) {
    const ThresholdCase c = GetParam();
    BuildTraffic(30.0f, true);
    const Vec3 pose = traffic->transform().position();
    destroy->OnCollisionEnter(ContactWith(*hero, {0, 0, MetresPerSecondFor(c.kmh, c.side)}));
    EXPECT_NEAR(destroy->CurrentSpeed, c.kmh, 1e-4f) << "the ram speed is recorded either way";
    EXPECT_EQ(destroy->CurrentSpeed <= c.kmh, c.side < 0);
    EXPECT_EQ(dot->visible(), !c.wrecks) << "the map item goes at once";
    Steps(1);

    if (!c.wrecks) {
        EXPECT_EQ(manager->KillCount, 0);
        EXPECT_EQ(CoinsInMemory(), -1) << "no record was even needed";
        EXPECT_TRUE(made->names.empty());
        EXPECT_NE(scene().Find("TrafficCar"), nullptr);
        return;
    }
    EXPECT_EQ(manager->KillCount, 1);
    EXPECT_EQ(killText->text, "1 /999") << "the level's kill condition ran";
    EXPECT_EQ(CoinsInMemory(), 80);
    EXPECT_EQ(CoinsInFile(), 80) << "saved at once";
    EXPECT_TRUE(SaveVerifies());
    EXPECT_EQ(made->names, (std::vector<std::string>{"Explosion", "Wreck"}));
    EXPECT_EQ(scene().Find("Wreck")->transform().position(), pose);
    EXPECT_EQ(scene().FindIncludingInactive("TrafficCar"), nullptr) << "destroyed";
}

INSTANTIATE_TEST_SUITE_P(Speeds, RamThresholdTest,
                         testing::Values(ThresholdCase{"At60", 60.0f, -1, false},
                                         ThresholdCase{"JustAbove60", 60.0f, +1, true},
                                         ThresholdCase{"At60_01", 60.01f, -1, true}),
                         [](const testing::TestParamInfo<ThresholdCase>& i) { return std::string(i.param.name); });

TEST_F(RamTest, AWreckPaysOnceWhateverTouchesItInTheSameFrame) {
    BuildTraffic(30.0f, true);
    const Collision ram = ContactWith(*hero, {0, 0, 30.0f});
    destroy->OnCollisionEnter(ram);
    destroy->OnCollisionEnter(ram);
    Steps(1);
    EXPECT_EQ(manager->KillCount, 1);
    EXPECT_EQ(CoinsInFile(), 80);
    EXPECT_EQ(made->names.size(), 2u);
}

TEST_F(RamTest, CoinsAddToTheLoadedRecord) {
    game::Tov_SaveLoad::InitializeGame();
    game::SaveData::Instance->Coins = 500;
    BuildTraffic(30.0f, true);
    destroy->OnCollisionEnter(ContactWith(*hero, {0, 0, 30.0f}));
    EXPECT_EQ(CoinsInMemory(), 580);
    EXPECT_EQ(CoinsInFile(), 580);
}

TEST_F(RamTest, OnlyTheHeroCarCounts) {
    BuildTraffic(30.0f, true);
    // Another AI car, untagged, and a "Player" object that is no car.
    SceneObject* other = Car(scene(), "OtherTraffic", {10, 0.8f, 0});
    SceneObject* robot = scene().CreateObject("Robot");
    robot->SetTag("Player");
    for (SceneObject* o : {other, robot}) destroy->OnCollisionEnter(ContactWith(*o, {0, 0, 30.0f}));
    EXPECT_EQ(destroy->CurrentSpeed, 0.0f) << "recorded only for a player car";
    Steps(1);
    EXPECT_EQ(manager->KillCount, 0);
    EXPECT_TRUE(made->names.empty());
}

// --- Real rams on the physics: the speed is the one before the impact slowed the car ---

struct DriveCase {
    float metresPerSecond;
    bool wrecks;
};
class RealRamTest : public RamTest, public testing::WithParamInterface<DriveCase> {};

TEST_P(RealRamTest, TheRamSpeedIsTheSpeedBeforeTheImpact) {
    const DriveCase c = GetParam();
    BuildTraffic(12.0f, false);
    Seconds(0.5f);  // both settle on their springs
    Drive(c.metresPerSecond);
    const Ref<game::DestroyCars> target = destroy;
    Seconds(1.5f);
    // Measured after the impact, a head-on ram reads about half its speed: 90 km/h would not
    // wreck, and 43 would read near 20.
    if (!c.wrecks) {
        EXPECT_NEAR(target->CurrentSpeed, c.metresPerSecond * Vehicle::kMsToKmh, 3.0f);
    }
    EXPECT_EQ(Wrecked(), c.wrecks);
    EXPECT_EQ(scene().Find("TrafficCar") == nullptr, c.wrecks);
}

INSTANTIATE_TEST_SUITE_P(Drives, RealRamTest, testing::Values(DriveCase{25.0f, true}, DriveCase{12.0f, false}));

// --- What else DestroyCars breaks ---

TEST_F(RamTest, APropBreaksInPlaceAndAnAIBehaviourEnemyTakes200) {
    SceneObject* prop = nullptr;
    game::AIBehaviour* turret = nullptr;
    BuildTraffic(30.0f, true);
    prop = scene().CreateObject("Hydrant");
    prop->transform().SetPosition({5, 0, 5});
    auto& breaks = prop->AddComponent<game::DestroyCars>();
    breaks.DestroyedObj = Recorder("Stump");
    breaks.ExpolisionPareticles = Recorder("Splash");
    SceneObject* t = scene().Instantiate(content::LaserTurret(), {-20, 0, 40}, Quat::Identity());
    turret = t->GetComponent<game::AIBehaviour>();
    auto& armour = t->AddComponent<game::DestroyCars>();
    armour.DestroyedObj = Recorder("TurretWreck");
    Steps(1);
    turret->_health.CurrentHealth = 1000.0f;

    breaks.OnCollisionEnter(ContactWith(*hero, {0, 0, 20.0f}));
    armour.OnCollisionEnter(ContactWith(*hero, {0, 0, 20.0f}));
    EXPECT_EQ(made->names, (std::vector<std::string>{"Stump", "Splash"})) << "wreck first, then the effect";
    EXPECT_FALSE(prop->activeSelf()) << "switched off, not destroyed";
    EXPECT_FLOAT_EQ(turret->_health.CurrentHealth, 800.0f);
    EXPECT_TRUE(t->activeSelf());
    EXPECT_EQ(manager->KillCount, 0);
    EXPECT_EQ(CoinsInMemory(), -1);
}

// --- Gunners rammed by the hero's car ---

struct GunnerCase {
    const char* name;
    bool boss;
    float metresPerSecond;
    float damage;
};
class GunnerRamTest : public RamTest, public testing::WithParamInterface<GunnerCase> {};

TEST_P(GunnerRamTest, RammedGunnersTake50AsBossAnd200Otherwise) {
    const GunnerCase c = GetParam();
    game::BaseBehaviour* enemy = nullptr;
    Build([&](Scene& s) {
        hero = PlayerCar(s, {0, 0.8f, 0});
        hero->SetLayer(kGroundLayer);  // out of the enemies' sight: this scene has no hero health
        hero->AddComponent<game::ShootingEnemyDied>();
        const bool gunner = std::string(c.name) != "brawler";
        SceneObject* e =
            s.Instantiate(gunner ? content::Gunner() : content::MeleeBrawler(), {0, 0, 12}, Quat::Euler(0, 180, 0));
        enemy = e->GetComponent<game::BaseBehaviour>();
        enemy->Boss = c.boss;
        enemy->Health = 1000.0f;
    });
    Seconds(0.5f);
    const float before = enemy->Health;
    Drive(c.metresPerSecond);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(before - enemy->Health, c.damage);
}

INSTANTIATE_TEST_SUITE_P(Rams, GunnerRamTest,
                         testing::Values(GunnerCase{"gunner", false, 25.0f, 200.0f},
                                         GunnerCase{"boss", true, 25.0f, 50.0f},
                                         GunnerCase{"slow", false, 12.0f, 0.0f},
                                         GunnerCase{"brawler", false, 25.0f, 0.0f}),
                         [](const testing::TestParamInfo<GunnerCase>& i) { return std::string(i.param.name); });

// --- Enemy cars' own health ---

class EnemyCarTest : public DamageTest {
protected:
    SceneObject* car = nullptr;
    game::EnemyCarHealth* health = nullptr;
    MinimapItem* dot = nullptr;

    void SetUp() override {
        Build([&](Scene& s) {
            car = Car(s, "EnemyCar", {3, 0.8f, 4}, 30);
            car->SetTag("Enemy");
            car->SetLayer(kEnemyLayer);
            dot = &car->AddComponent<MinimapItem>();
            health = &car->AddComponent<game::EnemyCarHealth>();
            health->Health = 5.0f;  // reset when it starts
            health->DestroyedCar = Recorder("BurntCar");
            health->ExplosionParticle = Recorder("Blast");
        });
    }
};

TEST_F(EnemyCarTest, StartsAt100AndDiesAtZero) {
    EXPECT_FLOAT_EQ(health->Health, 100.0f);
    health->RecieveDamage(60.0f);
    health->RecieveDamage(39.0f);
    EXPECT_FLOAT_EQ(health->Health, 1.0f);
    EXPECT_FALSE(health->once);
    health->RecieveDamage(1.0f);
    EXPECT_TRUE(health->once) << "exactly 0 is dead";
}

TEST_F(EnemyCarTest, TwoLethalHitsCountOneKill) {
    const Vec3 at = car->transform().position();
    Component::SendMessage(*car, "RecieveDamage", 150.0f);  // as a bullet sends it
    health->RecieveDamage(150.0f);
    EXPECT_EQ(manager->KillCount, 1);
    EXPECT_EQ(killText->text, "1 /999");
    EXPECT_EQ(made->names, (std::vector<std::string>{"BurntCar", "Blast"}));
    EXPECT_EQ(scene().Find("BurntCar")->transform().position(), at);
    EXPECT_FALSE(dot->visible());
    EXPECT_EQ(CoinsInMemory(), -1) << "a car killed through its health pays nothing";
    Steps(1);
    EXPECT_EQ(scene().FindIncludingInactive("EnemyCar"), nullptr);
}

}  // namespace
