// The hero's fighting as built into the gameplay scene: the gun rig and its HUD played through
// clicks, a shot-down enemy car and its falling wreck, and the wrecking components on the cars.
#include <gtest/gtest.h>

#include "combat/DestroyCars.h"
#include "combat/EnemyCarHealth.h"
#include "combat/SendDamage.h"
#include "combat/ShootingEnemyDied.h"
#include "content/Content.h"
#include "content/GunRig.h"
#include "game_flow/Scenes.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/ObjectPool.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "hero/IKControl.h"
#include "hero/Manager.h"
#include "hero/aimNshoot.h"
#include "hero/aimNshootInput.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

// Loads the registered gameplay scene in free roam and plays its gun by tapping buttons at their
// screen positions or pressing the fire input. The tests check which components the scene carries,
// follow one round of aiming, shooting and lowering the gun, and shoot down an enemy car until its
// debris has landed. They reach the hero through the Manager and aimNshoot instances, which are
// there only once the scene has loaded. Frames last kDt throughout, so the waits cover the same
// number of frames on every machine.
constexpr float kDt = 0.02f;

class CombatContentTest : public GameFlowTest {
protected:
    SceneObject* robot = nullptr;

    void SetUp() override {
        // The scenes are registered and the mode is set before the load, since LoadNow picks a
        // scene by its number and the scene starts up in the current mode.
        content::RegisterScenes();
        SetMode(GameModes::FreeRoam);
        SceneManager::LoadNow(static_cast<int>(Scenes::GamePlay));
        Frames(1, kDt);
        robot = Manager::Instance->PlayerRobot.Get();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `robot` without checking it.
        ASSERT_NE(robot, nullptr);
        RunFor(1.0f, kDt);  // lands on its feet: the aim button shows
    }
    void TearDown() override { SceneManager::SetBuildList({}); }

    // A click where a person would tap `name`, then one frame for the click to act.
    void Tap(const char* name) {
        // A fatal assertion in a helper leaves only the helper, not the test. Tests that depend on
        // the tap therefore assert its effect themselves, as with Aiming() after the aim button.
        SceneObject* o = scene().Find(name);
        ASSERT_NE(o, nullptr) << name << " is not shown";
        std::optional<Vec2> at = UIEventSystem::ScreenCenter(*o->GetComponent<Button>());
        ASSERT_TRUE(at) << name;
        input().Click(*at);
        Frames(2, kDt);
    }
    aimNshoot& Gun() { return *aimNshoot::Instance; }
    // Warnings count as well as errors, so a scene that only complains in the log still fails.
    int Problems() const { return log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning); }
};

TEST_F(CombatContentTest, TheSceneCarriesTheGunTheFistsAndTheWreckingComponents) {
    EXPECT_EQ(aimNshoot::Instance.Get(), robot->GetComponent<aimNshoot>());
    EXPECT_NE(robot->GetComponent<aimNshootInput>(), nullptr);
    EXPECT_NE(robot->GetComponent<IKControl>(), nullptr);
    EXPECT_TRUE(Gun()._shoot.InfiniteBullets);
    EXPECT_EQ(aimNshoot::CurrentBullets(), 100) << "a fresh installation can fight";
    for (const char* fist : {"RightFist", "LeftFist"}) {
        Transform* t = robot->transform().Find(fist);
        ASSERT_NE(t, nullptr) << fist;
        EXPECT_GT(t->gameObject().GetComponent<SendDamage>()->DamageAmount, 0.0f);
    }
    EXPECT_NE(Manager::Instance->PlayerCar->GetComponent<ShootingEnemyDied>(), nullptr);
    int traffic = 0;
    for (AIDriver* driver : scene().FindObjectsOfType<AIDriver>()) {
        SceneObject& car = driver->gameObject();
        // Enemy cars and traffic both have an AIDriver, so the tag tells them apart. Enemies must
        // carry EnemyCarHealth and no DestroyCars, while the other cars must carry DestroyCars.
        if (car.CompareTag("Enemy")) {
            EXPECT_EQ(car.layer(), 9);
            EXPECT_NE(car.GetComponent<EnemyCarHealth>(), nullptr);
            EXPECT_EQ(car.GetComponent<DestroyCars>(), nullptr);
        } else {
            ++traffic;
            EXPECT_NE(car.GetComponent<DestroyCars>(), nullptr) << car.name();
        }
    }
    EXPECT_GT(traffic, 0);
    EXPECT_EQ(scene().FindObjectsOfType<EnemyCarHealth>().size(), 3u);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(CombatContentTest, TheAimButtonAndTheFireButtonAimAndShoot) {
    SceneObject* camera = scene().Find("ThirdPersonCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(scene().Find("FireButton"), nullptr) << "aiming controls show only while aiming";
    Tap("AimButton");
    ASSERT_TRUE(aimNshoot::Aiming());
    // While aiming, the camera hangs from the gun's mount and its follow component is off, so the
    // two do not compete for its position. Lowering the gun must undo both.
    EXPECT_EQ(camera->transform().parent(), Gun()._aim.CameraPosition.Get());
    EXPECT_FALSE(camera->GetComponent<FollowCamera>()->enabled());
    EXPECT_NE(scene().Find("Crosshair"), nullptr);
    EXPECT_EQ(scene().Find("TransformButton"), nullptr) << "no driving off while aiming";
    EXPECT_EQ(scene().Find("BulletAmount")->GetComponent<Text>()->text, "100");

    Tap("FireButton");
    Frames(1, kDt);  // the shot's push acts in the next physics step
    // The pool is looked up by its own key, which differs from the name of the bullet object it
    // hands out.
    ObjectPool& pool = PoolManager::Get("VBullet");
    SceneObject* bullet = scene().Find("HeroBullet");
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(pool.IsSpawned(bullet));
    EXPECT_GT(bullet->GetComponent<RigidBody>()->velocity().Magnitude(), 20.0f);

    Tap("AimButton");
    EXPECT_FALSE(aimNshoot::Aiming());
    EXPECT_EQ(camera->transform().parent(), nullptr);
    EXPECT_TRUE(camera->GetComponent<FollowCamera>()->enabled());
    EXPECT_EQ(Problems(), 0);
}

TEST_F(CombatContentTest, AnEnemyCarShotDownCountsAKillAndItsWreckBlastsWhereTheDebrisLands) {
    Tap("AimButton");
    ASSERT_TRUE(aimNshoot::Aiming());
    // Park the first enemy car across the aim ray, 10 m out.
    SceneObject* car = scene().Find("EnemyCar 0");
    ASSERT_NE(car, nullptr);
    Transform& mount = *Gun()._aim.CameraPosition;
    const Vec3 onRay = mount.position() + mount.forward() * 10.0f;
    // The driver is stopped and the body made kinematic, so that neither driving, gravity nor the
    // bullets' push takes the car off the ray between shots.
    car->GetComponent<AIDriver>()->isStopped = true;
    car->GetComponent<RigidBody>()->isKinematic = true;
    // The car is set 0.45 m below the ray, so the ray passes above its origin, through the body.
    car->transform().SetPositionAndRotation(onRay - Vec3{0, 0.45f, 0}, Quat::Euler(0, 90, 0));
    Frames(1, kDt);
    EXPECT_EQ(Gun().Crosshair->color, Color::Red());

    // Read before the shooting, so the check is for one more kill, whatever the count was.
    const int kills = Manager::Instance->KillCount;
    for (int shot = 0; shot < 4; ++shot) {
        input().Press("Fire");
        // The wait gives each bullet time to cross the 10 m and the gun time to be ready again;
        // the four shots take 2.4 s in all.
        RunFor(0.6f, kDt);
    }
    EXPECT_EQ(Manager::Instance->KillCount, kills + 1);
    // The search covers inactive objects too, so the car must be gone from the scene and not just
    // switched off.
    EXPECT_EQ(scene().FindIncludingInactive("EnemyCar 0"), nullptr) << "four hits of 25";
    ASSERT_NE(scene().Find("CarWreck"), nullptr);
    RunFor(3.0f, kDt);
    // Debris that has blown up is switched off but stays in the scene, so a plain Find would not
    // serve here.
    EXPECT_FALSE(scene().FindIncludingInactive("WreckDebris")->activeSelf()) << "the hood landed and blew up";
    // An instance in this pool shows that the landing spawned something from it, beyond hiding the
    // debris.
    EXPECT_GE(PoolManager::Get("Projectiles").InstanceCount(), 1u);
    EXPECT_EQ(Problems(), 0);
}

}  // namespace
