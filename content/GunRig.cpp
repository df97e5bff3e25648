#include "content/GunRig.h"

#include "combat/Bullet.h"
#include "content/HeroRobot.h"
#include "content/Soundtrack.h"
#include "content/SpawnSound.h"
#include "content/UiKit.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game_flow/SceneContract.h"
#include "hero/BulletsTracker.h"
#include "hero/IKControl.h"
#include "hero/aimNshoot.h"
#include "hero/aimNshootInput.h"

namespace content {

using namespace engine;
using game::aimNshoot;
namespace contract = game::contract;

namespace {


// Poses on the robot (its origin is at its feet, facing +Z).
// Over the right shoulder, far enough back and aside that the body sits between the left
// quarter of the screen (where thugs come from) and the crosshair.
const Vec3 kCameraMount{0.45f, 1.85f, -2.6f};
const Vec3 kSpine{0.0f, 1.15f, 0.0f};
const Vec3 kGunOnSpine{0.25f, 0.2f, 0.4f};
const Vec3 kMuzzleOnGun{0.0f, 0.03f, 0.38f};
const Vec3 kFollowTarget{0.35f, 0.0f, 0.0f};  // the follow camera sits a little to the right

// The look: vertical swipes pitch the spine and the mount together from 5° down to 25° up.
constexpr float kBasePitch = 5.0f;
constexpr float kSideLookSpeed = 4.0f;

SceneObject* Child(Scene& scene, const char* name, Transform& parent, const Vec3& local) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->SetLayer(contract::kHeroLayer);
    o->transform().SetLocalPosition(local);
    return o;
}

MeshRenderer& Mesh(SceneObject& o, PrimitiveType type, const Vec3& size, const MaterialRef& m) {
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = type;
    r.size = size;
    r.material = m;
    return r;
}

ParticleSystem& Flash(SceneObject& muzzle) {
    ParticleSystem& p = muzzle.AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.duration = 0.05f;
    p.burstCount = 12;
    p.startLifetime = 0.08f;
    p.startSpeed = 3.0f;
    p.startSize = 0.12f;
    p.coneAngle = 25.0f;
    p.startColor = {1.0f, 0.9f, 0.5f, 1.0f};
    p.endColor = {1.0f, 0.5f, 0.1f, 0.0f};
    return p;
}

}  // namespace

PrefabRef BulletImpact() {
    static const PrefabRef prefab = MakePrefab("BulletImpact", [](Scene& s) {
        SceneObject* o = s.CreateObject("BulletImpact");
        ParticleSystem& p = o->AddComponent<ParticleSystem>();  // restarts on every spawn
        p.duration = 0.1f;
        p.burstCount = 16;
        p.startLifetime = 0.35f;
        p.startSpeed = 3.5f;
        p.startSize = 0.1f;
        p.gravityModifier = 0.6f;
        p.startColor = {1.0f, 0.85f, 0.4f, 1.0f};
        p.endColor = {0.6f, 0.3f, 0.1f, 0.0f};
        SpawnSound& crack = o->AddComponent<SpawnSound>();
        crack.Clip = sounds::BulletImpact();
        crack.SpatialBlend = 1.0f;
        return o;
    });
    return prefab;
}

PrefabRef HeroBullet() {
    static const PrefabRef prefab = MakePrefab("HeroBullet", [](Scene& s) {
        SceneObject* o = s.CreateObject("HeroBullet");
        o->SetLayer(contract::kBulletLayer);
        MeshRenderer& look = Mesh(*o, PrimitiveType::Sphere, Vec3::One() * (GunTuning::kBulletRadius * 2.0f),
                                  MakeMaterial("HeroBulletGlow", {1.0f, 0.85f, 0.3f, 1.0f}));
        look.material->emissive = 1.0f;
        RigidBody& rb = o->AddComponent<RigidBody>();
        rb.mass = GunTuning::kBulletMass;
        rb.useGravity = false;
        rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
        o->AddComponent<SphereCollider>().radius = GunTuning::kBulletRadius;
        o->AddComponent<game::Bullet>().ImpactEffect = BulletImpact();
        o->AddComponent<SpawnSound>().Clip = sounds::HeroShot();  // heard as it leaves the muzzle
        return o;
    });
    return prefab;
}

GunRig BuildGunRig(Scene& scene, SceneObject& robot, SceneObject& camera, SceneObject& hud, SceneObject* aimButton,
                   SceneObject* shownWhileNotAiming) {
    GunRig rig;
    Transform& root = robot.transform();
    const MaterialRef metal = MakeMaterial("GunMetal", {0.18f, 0.19f, 0.22f, 1.0f});

    SceneObject* mount = Child(scene, "AimCameraMount", root, kCameraMount);
    SceneObject* spine = Child(scene, "MiddleSpine", root, kSpine);
    SceneObject* model = Child(scene, "Gun", spine->transform(), kGunOnSpine);
    Mesh(*model, PrimitiveType::Box, {0.09f, 0.14f, 0.6f}, metal);
    SceneObject* muzzle = Child(scene, "Muzzle", model->transform(), kMuzzleOnGun);
    ParticleSystem& flash = Flash(*muzzle);
    SceneObject* leftGrip = Child(scene, "LeftGrip", model->transform(), {-0.05f, -0.04f, 0.2f});
    SceneObject* rightGrip = Child(scene, "RightGrip", model->transform(), {0.04f, -0.08f, -0.12f});
    SceneObject* followTarget = Child(scene, "TPSCameraPosition", root, kFollowTarget);
    model->SetActive(false);

    // Aiming HUD: the crosshair in the middle, the fire button and the magazine counter.
    SceneObject* crosshair = MakeRect(scene, "Crosshair", hud.transform(), {0.5f, 0.5f}, {0, 0}, {44, 44});
    Image& cross = crosshair->AddComponent<Image>();
    cross.sprite = MakeSprite("Crosshair", Sprite::Shape::Ring);
    cross.raycastTarget = false;
    crosshair->SetActive(false);
    SceneObject* aimHud = MakeRect(scene, "AimControls", hud.transform(), {0.5f, 0.5f}, {0, 0}, {1280, 720});
    aimHud->SetActive(false);

    // Fire is a HUD button as well as the "Fire" input (mouse, trigger).
    Button& fire = MakeButton(scene, "FireButton", aimHud->transform(), "FIRE", {1.0f, 0.0f}, {-290, 140}, nullptr,
                              {150, 150});
    SceneObject* magazine = MakeRect(scene, "Magazine", aimHud->transform(), {1.0f, 0.0f}, {-290, 36}, {150, 44});
    Image& magBack = magazine->AddComponent<Image>();
    magBack.sprite = MakeSprite("MagazineBack", Sprite::Shape::RoundedRect);
    magBack.color = {0.0f, 0.0f, 0.0f, 0.6f};
    magBack.raycastTarget = false;
    Text& count = MakeLabel(scene, "BulletAmount", magazine->transform(), "", 30, {0.5f, 0.5f}, {0, 0}, {140, 40});
    // On the canvas, not in the group: the count is current the moment the group shows.
    hud.AddComponent<game::BulletsTracker>().BulletAmount = &count;

    // Input first, so a press reaches the gun in the frame it happens.
    game::aimNshootInput& input = robot.AddComponent<game::aimNshootInput>();
    aimNshoot& gun = robot.AddComponent<aimNshoot>();
    gun._TPS = shownWhileNotAiming;
    gun.UseSwipe = false;
    gun._aim.CameraPosition = &mount->transform();
    gun._aim.Gun = model;
    gun._shoot.FPS = aimHud;
    gun._shoot.RaycastPoint = &mount->transform();
    gun._shoot.RaycastDistance = GunTuning::kRange;
    gun._shoot.Mask = contract::kEnemyMask;
    gun._shoot.Crosshair = &crosshair->transform();
    // No store sells bullets, so a finite magazine would leave the gun dead for good once spent
    // (and a fresh installation starts with none): the hero's gun never runs dry.
    gun._shoot.InfiniteBullets = true;
    gun._shoot.MuzzleFlash = &flash;
    gun._shoot.Bullet = HeroBullet();
    gun._shoot.SpawnPosition = &muzzle->transform();
    gun._shoot.DamageAmount = GunTuning::kDamage;
    gun._sidewayLook.rotationSpeed = kSideLookSpeed;
    gun._updownLook.MiddleSpine = &spine->transform();
    gun._updownLook._axisSpine = aimNshoot::RotationAxis::X;
    gun._updownLook.AimVector = {kBasePitch, 0.0f, 0.0f};
    gun._updownLook._axisCam = aimNshoot::RotationAxis::X;
    gun._updownLook.CameraOffset = {kBasePitch, 0.0f, 0.0f};
    gun._tpsCamera.TPSCameraPosition = &followTarget->transform();
    gun.PlayerCamera = &camera;
    if (auto* follow = camera.GetComponent<FollowCamera>()) follow->SetTarget(followTarget->transform());

    Ref<game::aimNshootInput> press = &input;
    fire.onClick.AddListener([press] {
        if (press) press->TapFire();
    });
    if (aimButton)
        if (auto* b = aimButton->GetComponent<Button>())
            b->onClick.AddListener([press] {
                if (press) press->TapZoom();
            });

    game::IKControl& hands = robot.AddComponent<game::IKControl>();
    hands.LeftHandIK = {1.0f, 1.0f, &leftGrip->transform()};
    hands.RightHandIK = {1.0f, 1.0f, &rightGrip->transform()};

    rig.gun = &gun;
    rig.input = &input;
    rig.hands = &hands;
    rig.fireButton = &fire.gameObject();
    return rig;
}

}  // namespace content
