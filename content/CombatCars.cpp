/*
 * Builds the prefabs and components that let cars be wrecked and fists do damage. Three functions
 * each make one prefab in a function-local static, so its recipe is set up on the first call and
 * shared by the later ones. They nest: the wreck's hood carries the blast, and both traffic and
 * enemy cars are handed the wreck and the explosion. The remaining functions run while a scene is
 * being built and only add components and fill in their fields, so what happens on a hit is
 * decided by those components.
 */
#include "content/CombatCars.h"

#include "combat/DeadFallOnGround.h"
#include "combat/DestroyCars.h"
#include "combat/EnemyCarHealth.h"
#include "combat/SendDamage.h"
#include "content/CarForm.h"
#include "content/CityLayout.h"
#include "content/HeroRobot.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/MinimapItem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

constexpr float kEnemyCruiseKmh = 25.0f;
constexpr float kFistDamage = 35.0f;
const Color kEnemyPaint{0.12f, 0.12f, 0.14f, 1.0f};
const Color kEnemyMapColor{1.0f, 0.2f, 0.2f, 1.0f};
// The hood's throw off a wreck, m/s up and forward.
const Vec3 kDebrisThrow{1.5f, 9.0f, 2.5f};

// The mesh goes on a child object placed relative to the parent, so body parts follow the root
// wherever the wreck is put.
MeshRenderer& Mesh(Scene& s, const std::string& name, Transform& parent, PrimitiveType type, const Vec3& at,
                   const Vec3& size, const MaterialRef& m) {
    SceneObject* o = s.CreateObject(name, &parent);
    o->transform().SetLocalPosition(at);
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.mesh = type;
    r.size = size;
    r.material = m;
    return r;
}

// Emits all its particles as one burst. Both callers pass an end colour with alpha 0, so the
// particles fade out instead of vanishing.
ParticleSystem& Burst(SceneObject& o, int count, float speed, float size, Color from, Color to) {
    ParticleSystem& p = o.AddComponent<ParticleSystem>();
    p.duration = 0.3f;
    p.burstCount = count;
    p.startLifetime = 0.9f;
    p.startSpeed = speed;
    p.startSize = size;
    p.gravityModifier = 0.3f;
    p.startColor = from;
    p.endColor = to;
    return p;
}

// The clip name and length are the only things that vary between the two bangs; the remaining
// noise settings are shared.
void Boom(SceneObject& o, const char* clip, float seconds) {
    AudioSource& a = o.AddComponent<AudioSource>();
    a.clip = clips::Noise(clip, seconds, 0.25f, 0.8f, 7);  // plays when the object becomes active
    a.spatialBlend = 1.0f;
}

}  // namespace

PrefabRef CarExplosion() {
    static const PrefabRef prefab = MakePrefab("CarExplosion", [](Scene& s) {
        SceneObject* o = s.CreateObject("CarExplosion");
        Burst(*o, 80, 9.0f, 0.6f, {1.0f, 0.7f, 0.2f, 1.0f}, {0.3f, 0.3f, 0.3f, 0.0f});
        Boom(*o, "CarExplosionSound", 0.9f);
        // The delay must outlast the effect. Particles start within 0.3 s and live 0.9 s, so they
        // are gone by about 1.2 s, and the sound lasts 0.9 s, both well inside the 3 s of
        // kExplosionLifetime.
        SceneObject::Destroy(o, kExplosionLifetime);
        return o;
    });
    return prefab;
}

// Smaller and shorter than the car explosion. It schedules no Destroy of its own, because a pooled
// object has to survive to be used again.
PrefabRef WreckBlast() {
    static const PrefabRef prefab = MakePrefab("WreckBlast", [](Scene& s) {
        SceneObject* o = s.CreateObject("WreckBlast");
        Burst(*o, 50, 6.0f, 0.45f, {1.0f, 0.6f, 0.15f, 1.0f}, {0.2f, 0.2f, 0.2f, 0.0f});
        Boom(*o, "WreckBlastSound", 0.6f);
        return o;  // pooled: DeadFallOnGround takes it back
    });
    return prefab;
}

PrefabRef CarWreck() {
    static const PrefabRef prefab = MakePrefab("CarWreck", [](Scene& s) {
        using S = CarShape;
        const MaterialRef burnt = MakeMaterial("BurntCar", {0.09f, 0.08f, 0.08f, 1.0f}, TexturePattern::Checker,
                                               {0.18f, 0.1f, 0.06f, 1.0f}, {3.0f, 3.0f});
        SceneObject* o = s.CreateObject("CarWreck");
        Transform& root = o->transform();
        // Sizes come from CarShape, so the wreck keeps the proportions of the car it replaces.
        Mesh(s, "Chassis", root, PrimitiveType::Box, {0, 0.45f, 0}, {S::kWidth, 0.6f, S::kLength}, burnt);
        Mesh(s, "Cabin", root, PrimitiveType::Box, {0, 0.95f, -0.3f}, {S::kWidth * 0.85f, 0.45f, S::kLength * 0.45f},
             burnt);
        SceneObject* smoke = s.CreateObject("Smoke", &root);
        smoke->transform().SetLocalPosition({0, 1.2f, 0});
        smoke->transform().SetLocalRotation(Quat::Euler(-90, 0, 0));
        ParticleSystem& p = smoke->AddComponent<ParticleSystem>();
        p.loop = true;
        // Smoke is a steady stream, not a burst: 14 particles a second living 2.5 s each keep
        // about 35 in the air.
        p.burstCount = 0;
        p.rateOverTime = 14.0f;
        p.startLifetime = 2.5f;
        p.startSpeed = 1.5f;
        p.startSize = 0.7f;
        p.coneAngle = 15.0f;
        p.startColor = {0.2f, 0.2f, 0.2f, 0.8f};
        p.endColor = {0.4f, 0.4f, 0.4f, 0.0f};

        // The hood, thrown up by the blast; it blows up again where it comes down.
        SceneObject* hood = s.CreateObject("WreckDebris", &root);
        hood->transform().SetLocalPosition({0, 1.3f, S::kLength * 0.3f});
        MeshRenderer& hr = hood->AddComponent<MeshRenderer>();
        hr.size = {S::kWidth * 0.8f, 0.08f, 1.1f};
        hr.material = burnt;
        RigidBody& rb = hood->AddComponent<RigidBody>();
        rb.mass = 30.0f;
        rb.SetVelocity(kDebrisThrow);
        rb.SetAngularVelocity({4.0f, 1.0f, 2.5f});
        BoxCollider& trigger = hood->AddComponent<BoxCollider>();
        // The trigger is 0.3 high while the drawn hood is only 0.08, which gives a fast falling
        // plate more depth in which to overlap the ground. As a trigger it reports the contact
        // instead of resting on the surface.
        trigger.size = {S::kWidth * 0.8f, 0.3f, 1.1f};
        trigger.isTrigger = true;
        auto& fall = hood->AddComponent<game::DeadFallOnGround>();
        fall.Environment = contract::kSolidMask;
        // The blast prefab is fetched from inside this recipe. WreckBlast must not refer back to
        // CarWreck, or the two would depend on each other.
        fall.Blast = WreckBlast();

        SceneObject::Destroy(o, kWreckLifetime);
        return o;
    });
    return prefab;
}

// Call it once per car, since each call adds another DestroyCars. The list must hold no null
// pointers.
void ArmTrafficForRams(const std::vector<SceneObject*>& traffic) {
    for (SceneObject* car : traffic) {
        auto& d = car->AddComponent<game::DestroyCars>();
        d.DestroyedObj = CarWreck();
        d.ExpolisionPareticles = CarExplosion();
    }
}

std::vector<SceneObject*> BuildEnemyCars(Scene& scene, int count) {
    const CityLayout& city = CityLayout::Get();
    std::vector<SceneObject*> cars;
    SceneObject* holder = scene.CreateObject("EnemyCars");
    const int blocks = city.rows() * city.cols();
    // The test on blocks keeps the modulo below from dividing by zero: an empty city gives an
    // empty list, whatever the count.
    for (int k = 0; k < count && blocks > 0; ++k) {
        // Other blocks than the traffic's (whose stride is 7 from 3).
        const int index = (k * 5 + 1) % blocks;
        // Turns the running index into a grid cell. With 3 rows of 5, k = 0, 1, 2 gives indices 1,
        // 6, 11, which are column 1 of rows 0, 1 and 2; k = 3 would come back to index 1.
        const int row = index / city.cols(), col = index % city.cols();
        std::vector<Vec3> loop = city.BlockLoop(row, col);
        CarParts parts = BuildCar(scene, "EnemyCar " + std::to_string(k), MakeMaterial("EnemyCarPaint", kEnemyPaint));
        SceneObject* car = parts.root;
        car->transform().SetParent(&holder->transform());
        car->SetTag(contract::kEnemyTag);
        car->SetLayer(contract::kEnemyLayer);
        // The first side of the loop gives both the starting place and the heading, so the loop
        // needs at least two points.
        const Vec3 leg = loop[1] - loop[0];
        // Starts a quarter of the way along that side, raised 0.8 to clear the road. The heading
        // drops the y part so the car stands level.
        car->transform().SetPositionAndRotation(loop[0] + leg * 0.25f + Vec3::Up() * 0.8f,
                                                Quat::LookRotation({leg.x, 0, leg.z}));
        AIDriver& driver = car->AddComponent<AIDriver>();
        // The loop is moved away here, so everything that reads its points has to come before this
        // line.
        driver.waypoints = std::move(loop);
        driver.cruiseSpeedKmh = kEnemyCruiseKmh;
        // The car already stands past point 0, so it heads for point 1; aiming at point 0 would
        // make it turn back.
        driver.SetWaypoint(1);
        MinimapItem& dot = car->AddComponent<MinimapItem>();
        dot.color = kEnemyMapColor;
        dot.size = 10.0f;
        auto& health = car->AddComponent<game::EnemyCarHealth>();
        health.DestroyedCar = CarWreck();
        health.ExplosionParticle = CarExplosion();
        cars.push_back(car);
    }
    return cars;
}

// Each fist gets its own audio source, but both share one clip. A robot without one of the named
// fists is still armed on the other.
void ArmHeroFists(Scene& scene, SceneObject& robot) {
    (void)scene;
    const AudioClipRef hit = clips::Noise("FistHit", 0.12f, 0.6f, 0.6f, 21);
    for (const char* name : {"RightFist", "LeftFist"}) {
        Transform* fist = robot.transform().Find(name);
        if (!fist) continue;
        SceneObject& o = fist->gameObject();
        AudioSource& source = o.AddComponent<AudioSource>();
        // Without this the hit sound could play as soon as the robot appears, before any punch
        // lands.
        source.playOnAwake = false;
        auto& send = o.AddComponent<game::SendDamage>();
        send.DamageAmount = kFistDamage;
        send.Clip = hit;
        send.Source = &source;
    }
}

}  // namespace content
