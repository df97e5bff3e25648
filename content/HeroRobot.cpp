/*
 * Assembles the hero's robot and wires its components to one another. BuildHeroRobot first makes
 * the robot with its probe points, physics, body and fists, then has BuildHud make a separate HUD
 * object, and only then adds the motor, controls and wall components, because these take pointers
 * to what already exists. The HeroRobot struct gathers the results on the way and is returned to
 * the caller. Some components also depend on being added before or after others, so keep the order
 * when inserting a new one.
 */
#include "content/WallFaceOrientation.h"
#include "content/HeroRobot.h"

#include <string>
#include <vector>

#include "combat/HealthManager.h"
#include "content/BodyModels.h"
#include "content/HeroAnimator.h"
#include "content/HeroBodyCues.h"
#include "engine/assets/ModelLibrary.h"
#include "game_flow/GameManager.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game_flow/SceneContract.h"
#include "hero/HeroWebSwing.h"
#include "hero/FootStep.h"
#include "hero/NovaEffect.h"
#include "hero/TPCharacter.h"
#include "hero/TPUserControl.h"
#include "hero/VantorControllerOriginal.h"
#include "hero/WalkOnWall.h"
#include "hero/WallWalking.h"

namespace content {

using namespace engine;
using namespace game;
namespace contract = game::contract;

namespace {

// Tuning of this robot.
constexpr float kMass = 1.0f;                     // the motor's extra gravity is tuned per kilogram
constexpr float kGroundProbe = 0.35f;             // reaches 0.1 below the feet from the probe's start
constexpr float kFistRadius = 0.25f;
constexpr float kWallDetectRadius = 0.4f;
constexpr float kWallDetectReach = 1.0f;
constexpr float kWallAttachReach = 2.0f;
constexpr float kWallRunSpeed = 4.0f;
constexpr float kWebReleaseSpeed = 12.0f;
constexpr float kWallProbeReach = 1.0f;
constexpr float kWallWalkSpeed = 3.0f;
constexpr float kFootStepVolume = 0.6f;
// At z 0.3 this lies on the front surface of the capsule, whose radius is also 0.3.
const Vec3 kDetectionPoint{0.0f, 1.0f, 0.3f};
// Despite the similar name, this places the WallAttachPoint child, which the wall clinging
// receives as its wallDetectionPoint; kDetectionPoint above places the WallDetection child.
const Vec3 kWallDetectionPoint{0.0f, 0.5f, 0.0f};
// 0.05 beyond the capsule's radius, so a probe going forward from here starts outside the hero's
// own collider. Keep it larger than kHeroRadius.
const Vec3 kChestPoint{0.0f, 1.1f, 0.35f};
const Vec3 kSwingCamPivot{0.0f, 1.6f, 0.0f};

// `local` is an offset from the parent, so the child follows the robot as it moves and turns. The
// hero layer is set here for each child, so parts made through this helper share the robot's
// layer.
SceneObject* Child(Scene& scene, const std::string& name, Transform& parent, const Vec3& local) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetLocalPosition(local);
    o->SetLayer(contract::kHeroLayer);
    return o;
}

// A trigger reports overlaps without pushing anything. The fist hangs from the robot's root rather
// than from a hand bone, so it stays at a fixed place before the chest whatever the animation
// does: centred 0.45 ahead with radius 0.25, it reaches 0.7 ahead, 0.4 past the capsule's front.
Collider* Fist(Scene& scene, const std::string& name, Transform& parent, const Vec3& local) {
    SceneObject* o = Child(scene, name, parent, local);
    SphereCollider& c = o->AddComponent<SphereCollider>();
    c.radius = kFistRadius;
    c.isTrigger = true;
    c.SetEnabled(false);  // armed by the melee states only
    return &c;
}

// Stays silent when the scene starts, since playOnAwake is off; the caller hands it to NovaEffect.
// At speed 6 for 0.5 s a particle covers about 3 m, if nothing slows it, and fades out on the way
// because the end colour has zero alpha.
ParticleSystem& LandingBlast(Scene& scene, Transform& parent) {
    SceneObject* o = Child(scene, "NovaBlast", parent, {0.0f, 0.05f, 0.0f});
    ParticleSystem& p = o->AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.duration = 0.4f;
    p.burstCount = 40;
    p.startLifetime = 0.5f;
    p.startSpeed = 6.0f;
    p.startSize = 0.25f;
    p.startColor = {0.5f, 0.8f, 1.0f, 1.0f};
    p.endColor = {0.2f, 0.4f, 1.0f, 0.0f};
    p.coneAngle = 90.0f;
    o->transform().SetLocalRotation(Quat::Euler(-90.0f, 0.0f, 0.0f));  // fan out over the ground
    return p;
}

// Both anchors are the same point, so the element does not stretch with its parent: `size` is its
// real size and `position` its offset from that point. With anchor (0, 1) and position (180, -40)
// it sits 180 right of and 40 below the top left corner.
SceneObject* UiElement(Scene& scene, const std::string& name, Transform& parent, Vec2 anchor, Vec2 position,
                       Vec2 size) {
    SceneObject* o = scene.CreateObject(name, &parent);
    UIRect& r = o->AddComponent<UIRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
}

// The HUD: the health bar (and the pool it drains) and the aim button.
void BuildHud(Scene& scene, HeroRobot& hero) {
    // Made without a parent, so the HUD is not part of the robot's hierarchy and does not move
    // with it. Callers reach it through hero.hud.
    SceneObject* hud = scene.CreateObject("HeroHUD");
    Canvas& canvas = hud->AddComponent<Canvas>();
    canvas.sortingOrder = 1;
    hero.hud = hud;

    // 300 x 28 around bars of 292 x 20 leaves a border of 4 on every side.
    SceneObject* frame = UiElement(scene, "HealthBarFrame", hud->transform(), {0.0f, 1.0f}, {180.0f, -40.0f},
                                   {300.0f, 28.0f});
    Image& back = frame->AddComponent<Image>();
    back.sprite = MakeSprite("HealthBack", Sprite::Shape::RoundedRect);
    back.color = {0.0f, 0.0f, 0.0f, 0.6f};
    // Decoration must not catch the pointer, or it would block taps and clicks meant for what lies
    // behind; the bar images do the same.
    back.raycastTarget = false;

    // Under the bar: the health just lost, drained after it (HeroHitFeedback).
    SceneObject* trailObj = UiElement(scene, kHealthTrailName, frame->transform(), {0.5f, 0.5f}, {0.0f, 0.0f},
                                      {292.0f, 20.0f});
    Image& trail = trailObj->AddComponent<Image>();
    trail.sprite = MakeSprite("HealthTrail", Sprite::Shape::Rect);
    trail.color = {1.0f, 0.92f, 0.55f, 0.9f};
    trail.type = Image::Type::Filled;
    trail.fillMethod = Image::FillMethod::Horizontal;
    trail.raycastTarget = false;

    // Same parent, place and size as the trail, and created after it so that it draws on top. The
    // trail shows only where this bar's fill has become shorter.
    SceneObject* barObj = UiElement(scene, "HealthBar", frame->transform(), {0.5f, 0.5f}, {0.0f, 0.0f},
                                    {292.0f, 20.0f});
    Image& bar = barObj->AddComponent<Image>();
    bar.sprite = MakeSprite("HealthFill", Sprite::Shape::Rect);
    bar.color = {0.3f, 0.9f, 0.35f, 1.0f};
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.raycastTarget = false;

    AudioSource& source = barObj->AddComponent<AudioSource>();
    source.playOnAwake = false;
    // The health pool lives on the bar's object, not on the robot, so a GetComponent on the robot
    // will not find it; use hero.health.
    HealthManager& health = barObj->AddComponent<HealthManager>();
    health.HealthBar = &bar;
    health.Source = &source;
    health.Clip = clips::Sweep("MeleeSwing", 900.0f, 250.0f, 0.18f, 0.5f);
    hero.health = &health;

    SceneObject* aim = UiElement(scene, "AimButton", hud->transform(), {1.0f, 0.0f}, {-120.0f, 260.0f},
                                 {110.0f, 110.0f});
    // Keeps its raycast target, unlike the bar images, since the button on this object needs the
    // pointer to hit something.
    Image& icon = aim->AddComponent<Image>();
    icon.sprite = MakeSprite("AimIcon", Sprite::Shape::Ring);
    icon.color = {1.0f, 1.0f, 1.0f, 0.8f};
    aim->AddComponent<Button>();  // the aiming component listens to it
    hero.aimButton = aim;
}

}  // namespace

HeroRobot BuildHeroRobot(Scene& scene, const Vec3& position, float yawDegrees, SceneObject* wallOrientation) {
    HeroRobot hero;
    SceneObject* robot = scene.CreateObject("Robot");
    robot->SetTag(contract::kPlayerTag);
    robot->SetLayer(contract::kHeroLayer);
    robot->transform().SetPositionAndRotation(position, Quat::Euler(0.0f, yawDegrees, 0.0f));
    hero.robot = robot;
    Transform& root = robot->transform();

    // The first child is where wall clinging looks ahead from.
    SceneObject* detection = Child(scene, "WallDetection", root, kDetectionPoint);
    SceneObject* attach = Child(scene, "WallAttachPoint", root, kWallDetectionPoint);
    SceneObject* chest = Child(scene, "WallProbe", root, kChestPoint);
    SceneObject* swingCam = Child(scene, "SwingCamPivot", root, kSwingCamPivot);
    (void)detection;

    // The chosen character's robot; Manager paints it in the character's colours.
    const ModelAssetRef model = ModelLibrary::Load(RobotModelPath(GameManager::Instance().CurrentPlayer));

    RigidBody& rb = robot->AddComponent<RigidBody>();
    rb.mass = kMass;
    // Sweeps the body between physics steps, so a fast hero, for example one leaving a web at
    // speed 12, does not pass through thin colliders.
    rb.collisionDetectionMode = CollisionDetectionMode::Continuous;
    CapsuleCollider& capsule = robot->AddComponent<CapsuleCollider>();
    capsule.radius = kHeroRadius;
    capsule.height = kHeroHeight;
    // Raises the centre to 0.9, so the capsule spans 0 to 1.8 and the robot's position is the
    // point between its feet. Spawn positions and the probe heights rely on that.
    capsule.center = {0.0f, kHeroHeight * 0.5f, 0.0f};
    capsule.friction = 0.0f;  // slides along walls instead of hanging on them
    Animator& anim = robot->AddComponent<Animator>();
    // Controller, skeleton and the body added below must come from the same model, or the clips
    // would not fit the bones. Both path lookups read CurrentPlayer, so change them together.
    anim.controller = HeroAnimatorController(model);
    anim.skeleton = model->skeleton;
    SkinnedMeshRenderer& skin = AddBody(*robot, RobotModelPath(GameManager::Instance().CurrentPlayer));
    skin.material = MakeMaterial("HeroRobotArmour", {0.75f, 0.1f, 0.12f, 1.0f});
    AudioSource& voice = robot->AddComponent<AudioSource>();
    voice.playOnAwake = false;

    std::vector<Ref<Collider>> fists = {Fist(scene, "RightFist", root, {0.35f, 1.2f, 0.45f}),
                                        Fist(scene, "LeftFist", root, {-0.35f, 1.2f, 0.45f})};

    BuildHud(scene, hero);

    TPCharacter& motor = robot->AddComponent<TPCharacter>();
    motor.Mask = contract::kSolidMask;  // what the hero stands on
    motor.CanUseSprint = true;
    motor.m_GroundCheckDistance = kGroundProbe;
    // Needs the HUD to exist already: before BuildHud runs, hero.aimButton is still null.
    motor.AimButton = hero.aimButton;
    hero.motor = &motor;

    TPUserControl& control = robot->AddComponent<TPUserControl>();
    // The right fist comes first, then the left; keep that order for code that picks a fist by
    // index.
    control.Col = fists;
    hero.control = &control;

    NovaEffect& nova = robot->AddComponent<NovaEffect>();
    nova.NovaBlast = &LandingBlast(scene, root);
    hero.nova = &nova;

    FootStep& steps = robot->AddComponent<FootStep>();
    steps.volume = kFootStepVolume;
    steps.RightFootClip = clips::Noise("FootStepRight", 0.09f, 0.35f, 0.5f, 11);
    steps.LeftFootClip = clips::Noise("FootStepLeft", 0.09f, 0.3f, 0.5f, 12);
    hero.footStep = &steps;

    VantorControllerOriginal& stick = robot->AddComponent<VantorControllerOriginal>();
    stick.radius = kWallDetectRadius;
    stick.frwDistance = kWallDetectReach;
    stick.downDistance = kWallAttachReach;
    stick.wallMoveSpeed = kWallRunSpeed;
    stick.swingCamPos = &swingCam->transform();
    stick.wallDetectionPoint = &attach->transform();
    stick.swingEndSpeed = kWebReleaseSpeed;
    stick.webDeattach = clips::Sweep("WebDetach", 700.0f, 1400.0f, 0.15f, 0.4f);
    stick.webAttach = clips::Sweep("WebAttach", 1400.0f, 600.0f, 0.12f, 0.4f);
    hero.wallStick = &stick;

    // Before the wall walk: it turns the orientation to the face the probe points at.
    WallFaceOrientation& face = robot->AddComponent<WallFaceOrientation>();
    WalkOnWall& walk = robot->AddComponent<WalkOnWall>();
    // The same chest object also serves WallWalking below, so moving it shifts the probe origin of
    // both.
    walk.OriginPoint = chest;
    walk.MaxDistance = kWallProbeReach;
    walk.ro = wallOrientation;
    // False when no orientation was given, which keeps wall walking off; the gameplay scene passes
    // the block's marker, so there it starts true.
    walk.once = wallOrientation != nullptr;  // the first catch needs the scene's go-ahead
    // Linked only now because `face` has to be added before `walk`, when there was nothing to
    // point to yet.
    face.walk = &walk;
    hero.walkOnWall = &walk;

    WallWalking& wallWalking = robot->AddComponent<WallWalking>();
    wallWalking.OriginPoint = chest;
    wallWalking.moveSpeed = kWallWalkSpeed;
    hero.wallWalking = &wallWalking;

    // The game:: qualifier matters: the content namespace declares a class of the same name, and
    // this one comes from hero/HeroWebSwing.h.
    robot->AddComponent<game::HeroWebSwing>();
    // After the wall walk, which it watches: the hit, death and wall-walk clips.
    robot->AddComponent<HeroBodyCues>();
    return hero;
}

}  // namespace content
