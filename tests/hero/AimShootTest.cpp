// The hero's gun: the aim toggle and the view it switches, one bullet per fire press from the
// pool "VBullet", the magazine kept in the stored "Bullets", the crosshair's colour, the look
// from swipes, the input reader and the magazine counter.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/Bullet.h"
#include "content/HeroAnimator.h"
#include "engine/animation/Animator.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/ObjectPool.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_flow/SceneContract.h"
#include "hero/BulletsTracker.h"
#include "hero/TPUserControl.h"
#include "hero/aimNshoot.h"
#include "hero/aimNshootInput.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using game::aimNshoot;

namespace {

// A frame of about 0.0167 s is shorter than the 0.02 s physics step, so some frames run no physics
// step at all.
constexpr float kDt = 1.0f / 60.0f;  // the game's frame rate, over the 50 Hz physics step
constexpr int kEnemyLayer = game::contract::kEnemyLayer;

// Builds a complete aiming rig and plays it frame by frame through the input, as a player would.
// Build fills the pointers below anew each time, so a pointer copied before a second Build belongs
// to the former scene.
class AimTest : public testing_support::EngineTest {
protected:
    SceneObject* robot = nullptr;
    aimNshoot* gun = nullptr;
    game::aimNshootInput* reader = nullptr;
    FollowCamera* follow = nullptr;
    Transform* camera = nullptr;
    Transform* mount = nullptr;
    Transform* spine = nullptr;
    Transform* muzzle = nullptr;
    Transform* tpsTarget = nullptr;
    SceneObject *crosshair = nullptr, *fps = nullptr, *tps = nullptr, *gunModel = nullptr;
    ParticleSystem* flash = nullptr;
    Animator* anim = nullptr;
    Text* counter = nullptr;
    // Gravity is off and the mass is fixed so that a bullet's speed after one physics step comes
    // from the shot's push alone.
    PrefabRef bullet = MakePrefab("HeroBullet", [](Scene& s) {
        SceneObject* o = s.CreateObject("HeroBullet");
        auto& rb = o->AddComponent<RigidBody>();
        rb.useGravity = false;
        rb.mass = 0.5f;
        o->AddComponent<SphereCollider>().radius = 0.1f;
        o->AddComponent<game::Bullet>();
        return o;
    });

    // The stored "Bullets" outlives a scene, so without this the next test would start with the
    // magazine this one left, and the test of a fresh installation needs the key to be absent.
    ~AimTest() override { Settings::DeleteAll(); }

    // The robot at the origin facing +Z with its gun rig, the follow camera and the HUD pieces;
    // `configure` runs before anything wakes. Runs one frame.
    void Build(const std::function<void(aimNshoot&)>& configure = nullptr) {
        MakeScene([&](Scene& s) { BuildInto(s, configure); });
        Frames(1, kDt);
    }

    void BuildInto(Scene& s, const std::function<void(aimNshoot&)>& configure) {
        robot = s.CreateObject("Robot");
        robot->SetLayer(10);
        anim = &robot->AddComponent<Animator>();
        anim->controller = content::HeroAnimatorController();
        // Positions are relative to the parent, so each piece moves along when the robot turns or
        // the spine tilts.
        auto child = [&](const char* name, Transform& parent, Vec3 at) {
            SceneObject* o = s.CreateObject(name, &parent);
            o->transform().SetLocalPosition(at);
            return &o->transform();
        };
        mount = child("CameraMount", robot->transform(), {0.4f, 1.6f, -1.5f});
        spine = child("MiddleSpine", robot->transform(), {0, 1.1f, 0});
        gunModel = &child("Gun", *spine, {0.3f, 0.2f, 0.4f})->gameObject();
        // The offsets add up through spine, gun and muzzle: before any look tilts the spine, the
        // muzzle stands at x 0.3, y 1.1 + 0.2 = 1.3 and z 0.4 + 0.4 = 0.8.
        muzzle = child("Muzzle", gunModel->transform(), {0, 0, 0.4f});
        flash = &muzzle->gameObject().AddComponent<ParticleSystem>();
        // Kept from starting by itself, so that a playing flash can only mean a shot.
        flash->playOnAwake = false;
        tpsTarget = child("TPSCameraPosition", robot->transform(), {0.3f, 0, 0});

        SceneObject* cam = s.CreateObject("ThirdPersonCamera");
        follow = &cam->AddComponent<FollowCamera>();
        // Starts on the robot itself, not on the TPS target, so a test can see that the gun moved
        // the focus when it became active.
        follow->SetTarget(robot->transform());
        camera = &cam->transform();

        crosshair = s.CreateObject("Crosshair");
        crosshair->AddComponent<Image>();
        fps = s.CreateObject("AimHUD");
        tps = s.CreateObject("MoveHUD");
        counter = &s.CreateObject("Magazine")->AddComponent<Text>();
        s.CreateObject("Counter")->AddComponent<game::BulletsTracker>().BulletAmount = counter;

        // The reader needs the aiming component on the same object but can be added before it,
        // because nothing wakes until the whole scene is built.
        reader = &robot->AddComponent<game::aimNshootInput>();
        gun = &robot->AddComponent<aimNshoot>();
        gun->_TPS = tps;
        gun->PlayerCamera = cam;
        gun->_aim.CameraPosition = mount;
        gun->_aim.Gun = gunModel;
        gun->_shoot.FPS = fps;
        // The same mount holds the camera while aiming, so the ray starts where the player looks
        // from, not at the muzzle.
        gun->_shoot.RaycastPoint = mount;
        // The mask is a set of bits, one for each layer, so the layer number has to be turned into
        // its bit.
        gun->_shoot.Mask = LayerBit(kEnemyLayer);
        gun->_shoot.Crosshair = &crosshair->transform();
        gun->_shoot.MuzzleFlash = flash;
        gun->_shoot.Bullet = bullet;
        gun->_shoot.SpawnPosition = muzzle;
        gun->_shoot.DamageAmount = 40.0f;
        gun->_updownLook.MiddleSpine = spine;
        gun->_tpsCamera.TPSCameraPosition = tpsTarget;
        // Runs last, so a test can override any of the values set above.
        if (configure) configure(*gun);
    }

    void Step() { Frames(1, kDt); }
    // Adding 0.5 before the cut rounds to the nearest frame. One second divided by the frame time
    // can come out just under 60, and plain truncation would then lose a frame.
    void Seconds(float t) { Frames(static_cast<int>(t / kDt + 0.5f), kDt); }
    // Each call flips the state, so a second call leaves aiming again. The press is only acted on
    // by a frame, which is why Step follows at once.
    void ToggleAim() {
        input().Press("Zoom");
        Step();
    }
    // Each call is a new press with a frame of its own, so several calls in a row fire several
    // shots, unlike holding the button.
    void PressFire() {
        input().Press("Fire");
        Step();
    }
    ObjectPool& pool() { return PoolManager::Get("VBullet"); }
    float Yaw() const { return robot->transform().eulerAngles().y; }
    // A target box on `layer` across the aim ray, its near face `distance` from the mount.
    SceneObject* TargetAt(float distance, int layer) {
        SceneObject* o = scene().CreateObject("Target");
        o->SetLayer(layer);
        // The box is 1 deep and placed by its centre, so half a unit is added: for a distance of
        // 50 the centre goes to 50.5 and the near face to 50. The pose of the mount is read now,
        // so call this after ToggleAim when the target is meant for the aiming view.
        o->transform().SetPositionAndRotation(mount->position() + mount->forward() * (distance + 0.5f),
                                              Quat::LookRotation(mount->forward()));
        o->AddComponent<BoxCollider>().size = {4, 4, 1};
        return o;
    }
    Color CrosshairColor() const { return crosshair->GetComponent<Image>()->color; }
};

TEST_F(AimTest, HoldingFireShootsOnceAndEachShotNeedsANewPress) {
    Settings::SetInt("Bullets", 10);
    Build();
    ToggleAim();
    ASSERT_TRUE(aimNshoot::Aiming());
    input().Hold("Fire");
    // Sixty frames with the button down, yet only the first one shoots.
    Seconds(1.0f);
    EXPECT_EQ(pool().SpawnedCount(), 1u);
    EXPECT_EQ(gun->_shoot.CurrentBullets, 9);
    input().Hold("Fire", false);
    // A frame has to pass with the button up; without it the two holds would look like one long
    // press and no second shot would come.
    Step();
    input().Hold("Fire");
    Step();
    EXPECT_EQ(pool().SpawnedCount(), 2u);
    EXPECT_EQ(gun->_shoot.CurrentBullets, 8);
}

TEST_F(AimTest, AShotSpawnsAnArmedBulletAtTheMuzzleAndPushesItAlongItsForward) {
    Settings::SetInt("Bullets", 10);
    Build();
    ToggleAim();
    PressFire();
    ASSERT_EQ(pool().SpawnedCount(), 1u);
    SceneObject* b = scene().Find("HeroBullet");
    ASSERT_NE(b, nullptr);
    const auto* armed = b->GetComponent<game::Bullet>();
    EXPECT_EQ(armed->TargetLayer, LayerBit(kEnemyLayer));
    EXPECT_FLOAT_EQ(armed->DamageAmount, 40.0f);
    EXPECT_TRUE(flash->isPlaying());
    EXPECT_TRUE(anim->GetBool("Shoot"));
    // Read in the frame of the shot, before the push has moved the bullet, so it must still
    // coincide with the muzzle.
    const Vec3 start = b->transform().position();
    EXPECT_LT(Distance(start, muzzle->position()), 1e-4f);
    Step();
    // 1000 N for one 0.02 s step on 0.5 kg: 40 m/s along the muzzle's forward.
    const Vec3 v = b->GetComponent<RigidBody>()->velocity();
    EXPECT_NEAR(v.Magnitude(), 40.0f, 0.5f);
    // The direction is compared after normalising, so this check does not depend on the speed.
    EXPECT_GT(Dot(v.Normalized(), b->transform().forward()), 0.999f);
    EXPECT_FALSE(anim->GetBool("Shoot")) << "the next frame without a press";
}

TEST_F(AimTest, TheStoredMagazineFallsByOnePerShotAndSurvivesASceneChange) {
    Settings::SetInt("Bullets", 3);
    Build();
    EXPECT_EQ(gun->_shoot.CurrentBullets, 3) << "refilled from the stored value when it became active";
    ToggleAim();
    PressFire();
    // The stored value is checked after each shot, since the magazine is saved shot by shot and
    // not when the scene ends.
    EXPECT_EQ(Settings::GetInt("Bullets"), 2);
    PressFire();
    EXPECT_EQ(Settings::GetInt("Bullets"), 1);

    Build();  // the next scene
    EXPECT_EQ(gun->_shoot.CurrentBullets, 1);
    // Three bullets minus two shots leaves one, and the component, the static accessor and the
    // text on the HUD all have to agree on it.
    EXPECT_EQ(aimNshoot::CurrentBullets(), 1);
    EXPECT_EQ(counter->text, "1");
}

TEST_F(AimTest, AFreshInstallationHasNoBulletsAndAnEmptyMagazineShootsNothing) {
    ASSERT_FALSE(Settings::HasKey("Bullets"));
    Build();
    EXPECT_EQ(gun->_shoot.CurrentBullets, 0);
    ToggleAim();
    // The target stands in the ray's path on purpose: with a bullet in the magazine it would turn
    // the crosshair red, so an unchanged colour shows that no ray was cast.
    TargetAt(20, kEnemyLayer);
    EXPECT_TRUE(crosshair->activeSelf()) << "the crosshair still shows";
    const Color before = CrosshairColor();
    PressFire();
    EXPECT_EQ(pool().SpawnedCount(), 0u);
    EXPECT_TRUE(anim->GetBool("Shoot")) << "the animation still follows the fire control";
    EXPECT_FALSE(flash->isPlaying());
    EXPECT_EQ(CrosshairColor().g, before.g) << "no ray: the colour stays";
    // Neither reading the absent key nor firing on empty may create it.
    EXPECT_FALSE(Settings::HasKey("Bullets"));
}

TEST_F(AimTest, InfiniteBulletsShowAHundredWhateverIsShot) {
    Settings::SetInt("Bullets", 4);
    Build([](aimNshoot& g) { g._shoot.InfiniteBullets = true; });
    ToggleAim();
    // Five shots against a stored magazine of 4, so the last one goes beyond what the stored
    // bullets would allow.
    for (int i = 0; i < 5; ++i) PressFire();
    EXPECT_EQ(pool().SpawnedCount(), 5u);
    EXPECT_EQ(counter->text, "100");
    EXPECT_EQ(Settings::GetInt("Bullets"), 4) << "the stored magazine is not touched";
}

TEST_F(AimTest, ActivationRefillsTheMagazineAndFocusesTheFollowCamera) {
    Settings::SetInt("Bullets", 6);
    Build();
    EXPECT_EQ(follow->target.Get(), tpsTarget) << "focused when it first became active";
    follow->SetTarget(robot->transform());
    // Both values are spoiled before the robot is switched off. The 50 matches neither the old 6
    // nor the new 7, so finding 7 afterwards proves that activation read the setting again.
    gun->_shoot.CurrentBullets = 50;
    robot->SetActive(false);
    Settings::SetInt("Bullets", 7);
    robot->SetActive(true);
    EXPECT_EQ(gun->_shoot.CurrentBullets, 7);
    EXPECT_EQ(follow->target.Get(), tpsTarget);
}

TEST_F(AimTest, TheTiltStaysWithinItsBoundsHoweverLongTheSwipe) {
    Build();
    ToggleAim();
    input().SetAxis("Mouse Y", 1.0f);
    // The axis is held at full for far longer than the tilt needs, so Y must stop at its upper
    // bound of 30 instead of growing on.
    Seconds(30.0f);
    EXPECT_FLOAT_EQ(gun->Y, 30.0f);
    const auto& look = gun->_updownLook;
    // Y is taken off the y component of the Euler angles, so at the bound the spine must stand at
    // AimVector minus (0, 30, 0). Comparing the angle between the rotations allows for rounding
    // and for the two signs a quaternion can have.
    EXPECT_LT(Angle(spine->localRotation(), Quat::Euler(look.AimVector - Vec3::Up() * 30.0f)), 0.01f);
    EXPECT_LT(Angle(mount->localRotation(), Quat::Euler(look.CameraOffset - Vec3::Up() * 30.0f)), 0.01f)
        << "the mount tilts the other way";
    input().SetAxis("Mouse Y", -1.0f);
    float lowest = gun->Y;
    for (int i = 0; i < 3000; ++i) {
        Step();
        // The lowest value is tracked in every frame because a short dip below zero would not show
        // in the final value. The 3000 frames are 50 s, longer than the upward swipe.
        lowest = std::min(lowest, gun->Y);
    }
    EXPECT_FLOAT_EQ(gun->Y, 0.0f);
    EXPECT_GE(lowest, 0.0f);
}

// One placement of a target and the colour expected for it. With a negative distance no target is
// made, so the layer then has no effect.
struct CrosshairCase {
    const char* name;
    float distance;  // from the mount; negative: nothing ahead
    int layer;
    bool red;
};
class CrosshairTest : public AimTest, public testing::WithParamInterface<CrosshairCase> {};

TEST_P(CrosshairTest, RedExactlyOnAHitInTheMaskWithinRange) {
    const CrosshairCase c = GetParam();
    // One bullet is needed because an empty magazine casts no ray; nothing is fired, so it stays
    // loaded throughout.
    Settings::SetInt("Bullets", 1);
    Build();
    ToggleAim();  // the mount takes its aiming pose
    if (c.distance >= 0) TargetAt(c.distance, c.layer);
    Step();
    const Color col = CrosshairColor();
    EXPECT_EQ(col.g == 0.0f && col.r == 1.0f, c.red);
    // Together with the line above this rules out a half-way colour: green must be exactly 0 on a
    // hit and exactly 1 otherwise.
    EXPECT_EQ(col.g == 1.0f && col.b == 1.0f, !c.red);
    // The muzzle looks at the aim point: the hit, or the ray's end.
    const float reach = c.red ? c.distance : gun->_shoot.RaycastDistance;
    const Vec3 aimPoint = mount->position() + mount->forward() * reach;
    // A dot product above 0.9999 means the two directions lie within about 0.8 degrees of each
    // other.
    EXPECT_GT(Dot(muzzle->forward(), (aimPoint - muzzle->position()).Normalized()), 0.9999f);
}

// The targets at 99.5 and 100.5 sit on either side of the range limit, and the wall is well within
// range so that only the mask can exclude it. The names become part of the test names, so they may
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Rays, CrosshairTest,
                         testing::Values(CrosshairCase{"EnemyAt50", 50.0f, kEnemyLayer, true},
                                         CrosshairCase{"EnemyJustInRange", 99.5f, kEnemyLayer, true},
                                         CrosshairCase{"EnemyBeyondRange", 100.5f, kEnemyLayer, false},
                                         CrosshairCase{"WallOutsideTheMask", 30.0f, 0, false},
                                         CrosshairCase{"NothingAhead", -1.0f, 0, false}),
                         [](const testing::TestParamInfo<CrosshairCase>& i) { return std::string(i.param.name); });

TEST_F(AimTest, WithoutSwipeTurningHorizontalSwipesTurnTheHeroOnlyWhileAiming) {
    for (bool useSwipe : {false, true}) {
        SCOPED_TRACE(useSwipe ? "UseSwipe on" : "UseSwipe off");
        Build([&](aimNshoot& g) { g.UseSwipe = useSwipe; });
        input().SetAxis("Mouse X", 1.0f);
        const float start = Yaw();
        Seconds(2.0f);
        // DeltaAngle takes the short way round, so a turn past 360 degrees is still measured
        // correctly; the sign does not matter here.
        EXPECT_EQ(std::fabs(math::DeltaAngle(start, Yaw())) > 1.0f, useSwipe);
        ToggleAim();
        const float aimed = Yaw();
        Seconds(2.0f);
        EXPECT_GT(std::fabs(math::DeltaAngle(aimed, Yaw())), 1.0f) << "aiming always turns";
        input().SetAxis("Mouse X", 0.0f);
        // The input outlives the scene, so a swipe or button left on would already act during the
        // next pass.
        input().ReleaseAll();
    }
}

TEST_F(AimTest, TogglingHandsTheCameraOverInTheSameFrame) {
    Build();
    ToggleAim();
    // ToggleAim runs a single frame, so every check here has to hold in the very frame that
    // handled the press.
    EXPECT_EQ(camera->parent(), mount);
    EXPECT_EQ(camera->localPosition(), Vec3::Zero());
    EXPECT_FALSE(follow->enabled());
    EXPECT_TRUE(fps->activeSelf());
    EXPECT_TRUE(gunModel->activeSelf());
    EXPECT_FALSE(tps->activeSelf());
    EXPECT_TRUE(anim->GetBool("Aim"));
    EXPECT_TRUE(anim->GetBool("Aiming"));

    // The swipe starts before aiming ends and stays on for the rest of the test, so the unchanged
    // spine below shows that leaving aim stops the look, not a lack of input.
    input().SetAxis("Mouse Y", 1.0f);
    ToggleAim();
    EXPECT_FALSE(aimNshoot::Aiming());
    EXPECT_EQ(camera->parent(), nullptr);
    EXPECT_TRUE(follow->enabled());
    EXPECT_FALSE(fps->activeSelf());
    EXPECT_FALSE(gunModel->activeSelf());
    EXPECT_FALSE(crosshair->activeSelf());
    EXPECT_TRUE(tps->activeSelf());
    EXPECT_FALSE(anim->GetBool("Aim"));
    // Taken after the frame that left aiming, so any last tilt made within that frame is not
    // counted as a later change.
    const Quat spineAfter = spine->localRotation();
    const float tilt = gun->Y;
    Seconds(1.0f);
    EXPECT_EQ(spine->localRotation(), spineAfter) << "no vertical look while not aiming";
    EXPECT_EQ(gun->Y, tilt);
}

TEST_F(AimTest, TheMotorReadsTheAimingToggle) {
    Build();
    EXPECT_FALSE(game::TPUserControl::Aiming());
    ToggleAim();
    // The motor has no toggle of its own in this test: its answer changes through the "Zoom" press
    // alone.
    EXPECT_TRUE(game::TPUserControl::Aiming());
}

TEST_F(AimTest, TheHudButtonsPressZoomAndFireForTheNextFrame) {
    Settings::SetInt("Bullets", 10);
    Build();
    reader->TapZoom();
    Step();
    EXPECT_TRUE(aimNshoot::Aiming());
    reader->TapFire();
    Step();
    EXPECT_EQ(pool().SpawnedCount(), 1u);
    Step();
    EXPECT_EQ(pool().SpawnedCount(), 1u) << "a tap is one press";

    // A mouse click on the fire button arrives both as "Fire" and as the button's click.
    input().Press("Fire");
    Step();
    // The button's click arrives one frame after the "Fire" press of the same mouse click, and the
    // reader must not turn it into another shot. The total is therefore 2: one from the earlier
    // tap and one from this click.
    reader->TapFire();
    Step();
    EXPECT_EQ(pool().SpawnedCount(), 2u) << "one click, one shot";
}

TEST_F(AimTest, TheFirstLiveAimingComponentStaysTheInstance) {
    Build();
    aimNshoot* first = gun;
    SceneObject* other = scene().CreateObject("OtherRobot");
    // A later component wakes while the first is still alive and must not take over Instance,
    // which the static accessors are read through.
    other->AddComponent<aimNshoot>();
    Step();
    EXPECT_EQ(aimNshoot::Instance.Get(), first);
}

TEST_F(AimTest, TheInputReaderWithoutAnAimingComponentLogsAndStaysIdle) {
    testing_support::ExpectErrorLine("Missing component: Robot doesn't contain aimNshoot script while aimNshootInput has a requirement");
    MakeScene([&](Scene& s) { s.CreateObject("Robot")->AddComponent<game::aimNshootInput>(); });
    // Pressed so that the reader has something to act on; it must stay idle even then.
    input().Press("Zoom");
    Frames(2, kDt);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, std::string(game::aimNshootInput::kMissingLabel) +
                                                   "Robot doesn't contain aimNshoot script while aimNshootInput has "
                                                   "a requirement"));
    // Two frames have run, so a single error shows that the missing component is reported once and
    // not in each frame.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_FALSE(aimNshoot::Aiming());
}

}  // namespace
