/*
 * Builds the rooftop turret, its shell and a tracked vehicle in code, together with the animator
 * controllers that drive them. Each controller and prefab getter keeps its result in a
 * function-local static, so the first call builds it and later calls share it. The turret recipe
 * calls Gun twice, and Gun ties the firing animator, the shell prefab and the muzzle effects
 * together on one object. PlaceRooftopTurrets then picks roofs from the city layout and
 * instantiates the turret prefab on each.
 */
#include "content/TurretTemplates.h"

#include <algorithm>
#include <cmath>

#include "content/CityLayout.h"
#include "enemies/CSC_Shell.h"
#include "enemies/CSC_TurretTurn.h"
#include "enemies/CSC_weaponFire.h"
#include "enemies/FieldOfView.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game_flow/SceneContract.h"
#include "presentation/LGT_trackMove.h"

namespace content {

using namespace engine;
using namespace game;
namespace contract = game::contract;

namespace {

// The size goes to the renderer and leaves the transform's scale alone, so children placed under
// the object keep unscaled local offsets. The renderer is returned so that a caller can still
// change its centre or material.
MeshRenderer& Look(SceneObject& o, PrimitiveType mesh, const MaterialRef& material, Vec3 size = {1, 1, 1}) {
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    r.size = size;
    return r;
}

// The position is in the parent's space, so the part follows when the parent turns. That is what
// lets the head carry the barrel and the barrel carry the guns.
SceneObject* Part(Scene& s, const char* name, Transform* parent, Vec3 localPosition) {
    SceneObject* o = s.CreateObject(name, parent);
    o->transform().SetLocalPosition(localPosition);
    return o;
}

// One static material shared by the base and head of each turret, so changing it at run time would
// recolour them all.
const MaterialRef& TurretMetal() {
    static const MaterialRef m = MakeMaterial("TurretMetal", {0.36f, 0.40f, 0.36f, 1}, TexturePattern::Noise,
                                              {0.28f, 0.31f, 0.28f, 1});
    return m;
}
const MaterialRef& GunMetal() {
    static const MaterialRef m = MakeMaterial("GunMetal", {0.16f, 0.17f, 0.19f, 1});
    return m;
}

// Builds one gun under the barrel; `side` is its offset along the barrel's x axis, -0.35 for the
// left gun and 0.35 for the right. The tag must sit on the same object as the Animator, because
// AIBehaviour::FindGun finds guns by tag and asks that very object for its Animator.
SceneObject* Gun(Scene& s, const char* name, Transform& barrel, float side) {
    SceneObject* gun = Part(s, name, &barrel, {side, 0.0f, 0.4f});
    gun->SetTag(contract::kGunsTag);
    // The tube lies along the gun's forward axis.
    SceneObject* tube = Part(s, "Tube", &gun->transform(), {0, 0, 0.6f});
    tube->transform().SetLocalEulerAngles({90, 0, 0});
    Look(*tube, PrimitiveType::Cylinder, GunMetal(), {0.22f, 0.6f, 0.22f});

    SceneObject* muzzle = Part(s, "Gun_End", &gun->transform(), {0, 0, 1.25f});
    ParticleSystem& smoke = muzzle->AddComponent<ParticleSystem>();
    // Off at creation, so a newly placed turret does not puff; the effect is handed to
    // CSC_weaponFire below.
    smoke.playOnAwake = false;
    smoke.duration = 0.3f;
    smoke.burstCount = 12;
    smoke.startLifetime = 0.8f;
    smoke.startSpeed = 1.5f;
    smoke.startSize = 0.35f;
    smoke.coneAngle = 25.0f;
    smoke.startColor = {0.75f, 0.75f, 0.72f, 0.9f};
    smoke.endColor = {0.45f, 0.45f, 0.45f, 0.0f};

    AudioSource& sound = gun->AddComponent<AudioSource>();
    sound.playOnAwake = false;
    sound.volume = 0.7f;
    sound.spatialBlend = 1.0f;  // rooftop guns across the city are far off

    Animator& anim = gun->AddComponent<Animator>();
    anim.controller = TurretGunController();
    CSC_weaponFire& fire = gun->AddComponent<CSC_weaponFire>();
    fire.Shell = TurretShell();
    fire.Gun_End = &muzzle->transform();
    fire.m_smokeBarrel = &smoke;
    // Static, so the clip is generated once, and every gun plays the same one.
    static const AudioClipRef shot = clips::Noise("TurretShot", 0.35f, 0.7f, 0.6f, 7);
    fire.soundFire = shot;
    return gun;
}

}  // namespace

// Waits in Idle until the trigger arrives, plays Fire once, and goes back. The "fire" event sits
// in the Fire state, so a shot needs that state to play; setting the trigger alone launches
// nothing.
std::shared_ptr<const AnimatorController> TurretGunController() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("TurretGun");
        c->AddTrigger(kGunFireTrigger);
        AnimatorLayer& base = c->AddLayer("Base Layer");
        AnimatorState& idle = base.AddState("Idle", 1.0f, true);
        AnimatorState& shoot = base.AddState("Fire", 0.4f, false);
        shoot.AddEvent(0.05f, "fire");
        // Exit time 1 lets the firing clip run to its end before Idle takes over.
        shoot.AddTransition("Idle", 0.0f).AtExitTime(1.0f);
        idle.AddTransition("Fire", 0.0f).When(ConditionMode::If, kGunFireTrigger);
        // Converting to a pointer to const here means that the graph, which all guns share, cannot
        // be edited through the returned pointer.
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

PrefabRef TurretShell() {
    static const PrefabRef prefab = MakePrefab("TurretShell", [](Scene& s) {
        SceneObject* o = s.CreateObject("Shell");
        RigidBody& body = o->AddComponent<RigidBody>();
        body.mass = 1.0f;
        body.collisionDetectionMode = CollisionDetectionMode::Continuous;
        SphereCollider& ball = o->AddComponent<SphereCollider>();
        ball.radius = 0.15f;
        ball.isTrigger = true;
        Look(*o, PrimitiveType::Sphere, MakeMaterial("ShellGlow", {1.0f, 0.65f, 0.2f, 1}),
             {0.25f, 0.25f, 0.25f})
            .material->emissive = true;
        CSC_Shell& shell = o->AddComponent<CSC_Shell>();

        // Particles and sound share one child of the shell, so they are wherever the shell is when
        // it bursts. Both have playOnAwake off and stay quiet until started.
        SceneObject* fx = s.CreateObject("Explosion", &o->transform());
        ParticleSystem& burst = fx->AddComponent<ParticleSystem>();
        burst.playOnAwake = false;
        burst.duration = 0.6f;
        burst.burstCount = 40;
        burst.startLifetime = 0.7f;
        burst.startSpeed = 7.0f;
        burst.startSize = 0.5f;
        burst.renderMode = ParticleSystem::RenderMode::Cube;
        AudioSource& boom = fx->AddComponent<AudioSource>();
        boom.playOnAwake = false;
        boom.spatialBlend = 1.0f;
        static const AudioClipRef blast = clips::Noise("ShellBlast", 0.9f, 0.35f, 0.7f, 11);
        boom.clip = blast;
        // These point to components made in this same run of the recipe, so each shell drives its
        // own explosion and not another's.
        shell.m_ExplosionParticles = &burst;
        shell.m_ExplosionAudio = &boom;
        return o;
    });
    return prefab;
}

// The chain is root, head, barrel, guns: turning the head swings everything above the base, while
// tilting the barrel moves just the two guns. The collider, view cone and turning component stay
// on the root, which does not turn.
PrefabRef RooftopTurret() {
    static const PrefabRef prefab = MakePrefab("RooftopTurret", [](Scene& s) {
        SceneObject* root = s.CreateObject("Turret");
        // Drawn 0.3 above the origin to match the box below, which is 0.6 high and so spans y 0 to
        // 0.6. The root's origin is therefore the underside, and the turret can be placed right on
        // a roof's surface.
        Look(*root, PrimitiveType::Cylinder, TurretMetal(), {1.8f, 0.3f, 1.8f}).center = {0, 0.3f, 0};
        BoxCollider& baseBox = root->AddComponent<BoxCollider>();
        baseBox.size = {1.8f, 0.6f, 1.8f};
        baseBox.center = {0, 0.3f, 0};

        SceneObject* head = Part(s, "Head", &root->transform(), {0, 1.0f, 0});
        Look(*head, PrimitiveType::Box, TurretMetal(), {1.4f, 0.7f, 1.6f});
        SceneObject* barrel = Part(s, "Barrel", &head->transform(), {0, 0.1f, 0.5f});
        Look(*barrel, PrimitiveType::Box, GunMetal(), {1.0f, 0.35f, 0.6f});
        SceneObject* left = Gun(s, "GunL", barrel->transform(), -0.35f);
        SceneObject* right = Gun(s, "GunR", barrel->transform(), 0.35f);

        FieldOfView& view = root->AddComponent<FieldOfView>();
        view.viewRadius = 60.0f;
        view.viewAngle = 150.0f;
        view.targetMask = contract::kHeroMask;

        CSC_TurretTurn& turn = root->AddComponent<CSC_TurretTurn>();
        turn.HorizontalAxis = &head->transform();
        turn.VerticalAxis = &barrel->transform();
        turn.EnemiesTag = contract::kPlayerTag;
        turn.Weap = {{&left->transform(), 0.5f}, {&right->transform(), 0.5f}};
        turn.View = &view;
        return root;
    });
    return prefab;
}

// Gives back fewer turrets than asked for when there are too few suitable roofs, and an empty list
// when `count` is zero or negative or no roof fits.
std::vector<SceneObject*> PlaceRooftopTurrets(Scene& scene, int count) {
    std::vector<SceneObject*> placed;
    if (count <= 0) return placed;
    const CityLayout& city = CityLayout::Get();
    const Vec3 centre = city.HeroStart();
    // Roofs a gunner could share: not the landmarks, and not the tallest towers.
    std::vector<const CityBuilding*> roofs;
    // Heights from 8 to 40 pass, both ends included, with a footprint of at least 4 by 4, which
    // leaves room around the 1.8 wide base. The stored pointers refer into the layout's own list.
    for (const CityBuilding& b : city.buildings())
        if (!b.landmark && b.size.y >= 8.0f && b.size.y <= 40.0f && b.size.x >= 4.0f && b.size.z >= 4.0f)
            roofs.push_back(&b);
    if (roofs.empty()) return placed;
    // Around the centre by angle, so the picks spread over every side of the city.
    auto bearing = [&](const CityBuilding* b) {
        // With x given first, the angle is 0 towards +z and grows towards +x: a building due +x of
        // the centre gets a quarter turn, about 1.57.
        return std::atan2(b->center.x - centre.x, b->center.z - centre.z);
    };
    std::sort(roofs.begin(), roofs.end(), [&](auto* a, auto* b) { return bearing(a) < bearing(b); });
    // Capping at the number of roofs keeps the step below at one or more, so no roof is picked
    // twice.
    const size_t n = std::min(static_cast<size_t>(count), roofs.size());
    for (size_t k = 0; k < n; ++k) {
        // Multiplying before dividing spreads the picks evenly: 10 roofs and 4 turrets give
        // indexes 0, 2, 5 and 7.
        const CityBuilding& b = *roofs[k * roofs.size() / n];
        const Vec3 top{b.center.x, b.center.y + b.size.y * 0.5f, b.center.z};
        Vec3 toCentre = centre - top;
        // Flattened so that the turret stands upright instead of leaning down towards the centre.
        toCentre.y = 0.0f;
        // A roof right above the centre leaves no direction to look along, so it takes the
        // identity rotation.
        const Quat facing =
            toCentre.SqrMagnitude() > kEpsilon ? Quat::LookRotation(toCentre) : Quat::Identity();
        placed.push_back(scene.Instantiate(RooftopTurret(), top, facing));
    }
    return placed;
}

// After one Idle, MoveForward and MoveRight hand over to each other without end. Each side is 3
// units a second for 4 seconds, so 12 units, then 45 degrees a second for 2 seconds makes 90
// degrees. Four rounds close the square in 24 seconds. Changing a speed or a length alone breaks
// the square.
std::shared_ptr<const AnimatorController> TrackedVehicleController() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("TrackedVehicle");
        AnimatorLayer& base = c->AddLayer("Base Layer");
        AnimatorState& idle = base.AddState("Idle", 1.5f, false);
        AnimatorState& forward = base.AddState("MoveForward", 4.0f, false);
        forward.rootMotion.velocity = {0, 0, 3.0f};
        AnimatorState& right = base.AddState("MoveRight", 2.0f, false);
        right.rootMotion.angularVelocity = {0, 45.0f, 0};  // a quarter turn on the spot
        // No transition leads into MoveBack or MoveLeft. Once played, each returns to Idle, which
        // starts the patrol again from wherever the vehicle then stands.
        AnimatorState& back = base.AddState("MoveBack", 2.0f, false);
        back.rootMotion.velocity = {0, 0, -2.0f};
        AnimatorState& left = base.AddState("MoveLeft", 2.0f, false);
        left.rootMotion.angularVelocity = {0, -45.0f, 0};
        idle.AddTransition("MoveForward", 0.0f).AtExitTime(1.0f);
        forward.AddTransition("MoveRight", 0.0f).AtExitTime(1.0f);
        right.AddTransition("MoveForward", 0.0f).AtExitTime(1.0f);
        back.AddTransition("Idle", 0.0f).AtExitTime(1.0f);
        left.AddTransition("Idle", 0.0f).AtExitTime(1.0f);
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

PrefabRef TrackedVehicle() {
    static const PrefabRef prefab = MakePrefab("TrackedVehicle", [](Scene& s) {
        SceneObject* root = s.CreateObject("TrackedVehicle");
        Animator& anim = root->AddComponent<Animator>();
        anim.controller = TrackedVehicleController();
        // The states hold velocities and no part movement, so without root motion the vehicle
        // would stand still.
        anim.applyRootMotion = true;

        const MaterialRef hull =
            MakeMaterial("Hull", {0.35f, 0.42f, 0.28f, 1}, TexturePattern::Noise, {0.30f, 0.36f, 0.24f, 1});
        SceneObject* body = Part(s, "Hull", &root->transform(), {0, 0.9f, 0});
        Look(*body, PrimitiveType::Box, hull, {2.6f, 0.8f, 4.2f});
        SceneObject* top = Part(s, "Cupola", &root->transform(), {0, 1.6f, -0.2f});
        Look(*top, PrimitiveType::Box, hull, {1.6f, 0.6f, 1.8f});
        SceneObject* cannon = Part(s, "Cannon", &top->transform(), {0, 0, 1.6f});
        cannon->transform().SetLocalEulerAngles({90, 0, 0});
        Look(*cannon, PrimitiveType::Cylinder, GunMetal(), {0.2f, 0.9f, 0.2f});

        // Each track has its own material instance once it scrolls; the shared one stays put.
        const MaterialRef tread = MakeMaterial("Tread", {0.12f, 0.12f, 0.12f, 1}, TexturePattern::Track,
                                               {0.4f, 0.4f, 0.4f, 1}, {1.0f, 8.0f});
        // Each track is 1.0 high and centred at y 0.5, so its underside lies at the root's height,
        // on the ground.
        for (float side : {-1.0f, 1.0f}) {
            SceneObject* track =
                Part(s, side < 0 ? "TrackLeft" : "TrackRight", &root->transform(), {side * 1.5f, 0.5f, 0});
            Look(*track, PrimitiveType::Box, tread, {0.7f, 1.0f, 4.6f});
            track->AddComponent<LGT_trackMove>();
        }
        return root;
    });
    return prefab;
}

}  // namespace content
