#include "content/EnemyTemplates.h"

#include <map>
#include <string>

#include "combat/BulletAttribute.h"
#include "content/BodyModels.h"
#include "engine/assets/ModelLibrary.h"
#include "enemies/AIAttackBehaviour.h"
#include "enemies/AIBehaviour.h"
#include "enemies/AIHitBoxDamage.h"
#include "enemies/BaseBehaviour.h"
#include "enemies/BossAI.h"
#include "enemies/EnemyLinks.h"
#include "enemies/FieldOfView.h"
#include "enemies/MeleePacing.h"
#include "presentation/EnemyHitFeedback.h"
#include "presentation/HealthBarSight.h"
#include "enemies/ShootingBehaviour.h"
#include "enemies/WaypointProgressTrackerAI.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/kits/MinimapItem.h"
#include "engine/kits/Projectile.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
using game::AIBehaviour;
using game::BaseBehaviour;
using game::ColliderType;
namespace contract = game::contract;

namespace {

// Height of a brawler's chest, where its death's sparks fly from.
constexpr float kDeathBurstHeight = 1.3f;
// The most an enemy's bar is scaled on screen: 1.6 × its 120 reference pixels at 720 rows.
constexpr float kHealthBarMaxScale = 1.6f;
// World height of a brawler's fists: the middle of the hero's chest.
constexpr float kFistHeight = 1.4f;

const Color kBrawlerColor{0.55f, 0.2f, 0.15f, 1};
const Color kBossColor{0.35f, 0.05f, 0.4f, 1};
const Color kGunnerColor{0.25f, 0.35f, 0.2f, 1};
const Color kMetalColor{0.4f, 0.42f, 0.45f, 1};
const Color kDroneColor{0.15f, 0.2f, 0.3f, 1};
const Color kEnemyMapColor{0.9f, 0.15f, 0.1f, 1};

SceneObject* Part(Scene& s, const std::string& name, Transform* parent, PrimitiveType mesh, const Vec3& local,
                  const Vec3& size, const Color& color, bool emissive = false) {
    SceneObject* o = s.CreateObject(name, parent);
    o->transform().SetLocalPosition(local);
    auto& r = o->AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = MakeMaterial(name, color);
    r.material->emissive = emissive;
    return o;
}

SceneObject* Root(Scene& s, const std::string& name) {
    SceneObject* root = s.CreateObject(name);
    root->SetTag(contract::kEnemyTag);
    root->SetLayer(contract::kEnemyLayer);
    auto& item = root->AddComponent<MinimapItem>();
    item.color = kEnemyMapColor;
    root->AddComponent<game::EnemyHitFeedback>();
    return root;
}

// A world-space bar above the enemy; returns the fill, whose parent is the whole bar.
Image* HealthBar(Scene& s, Transform& root, float height) {
    SceneObject* bar = s.CreateObject("HealthBar", &root);
    bar->transform().SetLocalPosition({0, height, 0});
    auto& canvas = bar->AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    canvas.referenceResolution = {120, 14};
    // Close by it stays a bar, not a band across the screen; behind a wall it is not shown.
    canvas.maxScale = kHealthBarMaxScale;
    bar->AddComponent<game::HealthBarSight>();
    SceneObject* back = s.CreateObject("Back", &bar->transform());
    back->AddComponent<Image>().color = {0.1f, 0.1f, 0.1f, 0.8f};
    SceneObject* fill = s.CreateObject("FG", &bar->transform());
    auto& fg = fill->AddComponent<Image>();
    fg.color = {0.85f, 0.1f, 0.1f, 1};
    fg.type = Image::Type::Filled;
    fg.fillMethod = Image::FillMethod::Horizontal;
    return &fg;
}

CapsuleCollider& Body(SceneObject& root, float radius, float height) {
    auto& c = root.AddComponent<CapsuleCollider>();
    c.radius = radius;
    c.height = height;
    c.center = {0, height * 0.5f, 0};
    return c;
}

// A limb with a trigger hit box. Hit boxes sit outside the ragdoll so that death never arms them.
game::AIHitBoxDamage& HitBox(Scene& s, BaseBehaviour& brain, Transform& parent, const std::string& name,
                             ColliderType type, const Vec3& local, const Color& color) {
    // The limb itself is drawn by the body's model; this is its reach.
    SceneObject* limb = s.CreateObject(name, &parent);
    limb->transform().SetLocalPosition(local);
    (void)color;
    auto& trigger = limb->AddComponent<SphereCollider>();
    trigger.isTrigger = true;
    trigger.radius = 0.45f;
    trigger.center = {0, 0, 0.35f};
    auto& hit = limb->AddComponent<game::AIHitBoxDamage>();
    hit.Type = type;
    // The strike: the open limb touching the hero is the blow, once per swing, and the blow is
    // the enemy's GiveDamage (the 100 of the hero's damage table). A swing that misses deals
    // nothing, so a blow can be dodged.
    hit.IsSpecial = true;
    Ref<BaseBehaviour> striker = &brain;
    hit.TriggerEnter.AddListener([striker] {
        if (striker && !striker->isDead && striker->Health > 0.0f) striker->GiveDamage();
    });
    return hit;
}

// Pelvis, spine and head bodies, kinematic until death switches them to physics; they ride on
// the model's hips, chest and head, and once simulated the bones follow them.
Transform& Ragdoll(Scene& s, Transform& root, float scale, Animator& anim) {
    struct Piece {
        const char* name;
        Vec3 local, size;
        const char* bone;
    };
    const Piece pieces[] = {{"Pelvis", {0, 0.9f, 0}, {0.6f, 0.4f, 0.35f}, bones::kHips},
                            {"Spine", {0, 0.55f, 0}, {0.7f, 0.7f, 0.4f}, bones::kChest},
                            {"Head", {0, 0.6f, 0}, {0.45f, 0.45f, 0.45f}, bones::kHead}};
    Transform* parent = &root;
    Transform* pelvis = nullptr;
    for (const Piece& p : pieces) {
        SceneObject* bone = s.CreateObject(p.name, parent);
        bone->transform().SetLocalPosition(p.local * scale);
        bone->SetLayer(contract::kEnemyLayer);
        auto& body = bone->AddComponent<RigidBody>();
        body.isKinematic = true;
        body.mass = 10.0f;
        bone->AddComponent<BoxCollider>().size = p.size * scale;
        (void)anim;
        if (!pelvis) pelvis = &bone->transform();
        parent = &bone->transform();
    }
    return *pelvis;
}

game::FieldOfView& Eyes(SceneObject& root, float angle) {
    auto& view = root.AddComponent<game::FieldOfView>();
    view.viewAngle = angle;
    view.targetMask = contract::kHeroMask;
    view.obstacleMask = LayerBit(contract::kDefaultLayer);
    return view;
}

NavAgent& Legs(SceneObject& root, float radius) {
    auto& agent = root.AddComponent<NavAgent>();
    agent.radius = radius;
    agent.stoppingDistance = 1.0f;
    agent.angularSpeed = 360.0f;
    return agent;
}

// One controller per kind of body and model, shared by every enemy built from it: a controller is
// read-only once built, and a crowd's thousand copies of one were memory every frame walked
// through. Kept only while some animator holds it (and only for the model it was built on).
template <typename Build>
std::shared_ptr<const AnimatorController> SharedController(const std::string& kind, const ModelAssetRef& model,
                                                           Build build) {
    struct Built {
        std::weak_ptr<const ModelAsset> model;
        bool hadModel = false;
        std::weak_ptr<const AnimatorController> controller;
    };
    static std::map<std::string, Built> built;
    Built& b = built[kind];
    if (auto c = b.controller.lock(); c && b.hadModel == (model != nullptr) && b.model.lock() == model) return c;
    std::shared_ptr<const AnimatorController> c = build();
    b = {model, model != nullptr, c};
    return c;
}

Animator& Animate(SceneObject& root, std::shared_ptr<const AnimatorController> controller) {
    auto& a = root.AddComponent<Animator>();
    a.controller = std::move(controller);
    a.updateRateByDistance = true;  // a crowd far from the camera need not move every frame
    return a;
}

// The shared melee body: brain, eyes, legs, bar, limbs, ragdoll, blast.
BaseBehaviour& Brawler(Scene& s, SceneObject& root, BaseBehaviour& brain, float scale, const Color& color,
                       const char* modelPath) {
    Body(root, 0.5f * scale, 2.0f * scale);
    const ModelAssetRef model = ModelLibrary::Load(modelPath);
    const bool gunner = dynamic_cast<game::ShootingBehaviour*>(&brain) != nullptr;
    Animator& anim = Animate(root, SharedController(gunner ? "gunner" : "melee", model,
                                                    [&] { return MeleeEnemyController(gunner, model); }));
    anim.skeleton = model->skeleton;
    AddBody(root, modelPath);
    Legs(root, 0.5f * scale);
    Eyes(root, 120.0f);
    Transform& pelvis = Ragdoll(s, root.transform(), scale, anim);
    // Fists at the hero's chest whatever the enemy's size: a big one swings down at it.
    const float fist = kFistHeight / root.transform().lossyScale().y;
    auto& right = HitBox(s, brain, root.transform(), "RightArm", ColliderType::RightHand, Vec3{0.5f * scale, fist, 0.2f * scale}, color);
    auto& left = HitBox(s, brain, root.transform(), "LeftArm", ColliderType::LeftHand, Vec3{-0.5f * scale, fist, 0.2f * scale}, color);
    auto& kick = HitBox(s, brain, root.transform(), "RightLeg", ColliderType::RightKick, Vec3{0.2f, 0.4f, 0.1f} * scale, color);
    (void)right;
    (void)left;
    (void)kick;

    brain.UpdateDelay = 0.2f;
    brain.Speed = 3.5f;
    brain.DetectionRange = 40.0f;
    // Where it starts the wind-up: just outside its fist's reach, which the lunge of the strike
    // makes up (a hero who stands still is hit; one who steps back is not).
    brain.AttackRange = 1.5f * scale;
    brain.AttackDelay = 2.5f;
    brain.wanderRadius = 25.0f;
    brain.wanderTimer = 0.5f;
    // Each blow that lands is GiveDamage's; the rows carry that figure.
    constexpr float kBlow = BaseBehaviour::kBlowDamage;
    brain.BaseAttackAnimationOverrideController = {
        {BaseBehaviour::AnimationNameAttack::Attack1, ColliderType::RightHand, "Punch", kBlow},
        {BaseBehaviour::AnimationNameAttack::Attack2, ColliderType::LeftHand, "Hook", kBlow},
        {BaseBehaviour::AnimationNameAttack::Attack3, ColliderType::RightKick, "Kick", kBlow},
    };
    // Brawlers take turns on the hero; a gunner keeps its own rhythm from afar.
    if (!gunner) root.AddComponent<game::MeleePacing>();
    brain.FG = HealthBar(s, root.transform(), 2.6f * scale);
    brain.Pelvis = &pelvis;
    brain.ExplosinParticles = EnemyDeathBlast();
    Ref<BaseBehaviour> self = &brain;
    // Once the ragdoll is simulated the model's hips, chest and head follow its pieces (before,
    // the pieces keep still, so a live enemy's pose costs nothing until it is drawn).
    Ref<Animator> animator = &anim;
    Ref<Transform> pieces[3] = {&pelvis, pelvis.Find("Spine"), pelvis.Find("Spine") ? pelvis.Find("Spine")->Find("Head") : nullptr};
    brain.EventDead.AddListener([self, animator, pieces] {
        if (!self) return;
        self->RagdollActive(true);
        if (!animator) return;
        const char* names[3] = {bones::kHips, bones::kChest, bones::kHead};
        for (int i = 0; i < 3; ++i)
            if (pieces[i] && animator->FindBone(names[i]) >= 0) animator->BindBone(names[i], *pieces[i].Get());
    });
    return brain;
}

}  // namespace

// --- Animator controllers ---

namespace {
// Puts the model's clip of each state's name on it; the clip's events replace the state's own
// of the same names (they are the same calls, at the clip's frames).
void AddClips(AnimatorController& c, const ModelAsset* model) {
    if (!model) return;
    for (AnimatorState& st : c.layers()[0].states) {
        AnimationClipRef clip = model->FindClip(st.name.Str());
        if (!clip) continue;
        st.SetClip(clip);
        std::erase_if(st.events, [&](const AnimationEvent& e) {
            return std::any_of(clip->events.begin(), clip->events.end(), [&](const ClipEvent& k) { return k.function == e.function; });
        });
    }
}

// Ground speeds (m/s) at which the strides' feet keep pace: two steps of the legs' length by the
// sine of their swing per cycle (tools/assetgen: the melee walk swings 30° over 1 s on legs of
// 0.82 to 0.86 m; the route walker 20° over 1.1 s and 30° over 0.7 s on 1.1 m).
constexpr float kMeleeWalkPace = 1.65f;
constexpr float kWalkerWalkPace = 1.36f;
constexpr float kWalkerChasePace = 3.1f;

void Pace(AnimatorController& c, const char* state, float speed) {
    AnimatorLayer& base = c.layers()[0];
    if (base.FindState(state) >= 0) base.AddState(state).paceSpeed = speed;
}
}  // namespace

std::shared_ptr<AnimatorController> MeleeEnemyController(bool gunner, const ModelAssetRef& model) {
    auto c = MeleeEnemyController(gunner);
    AddClips(*c, model.get());
    // The agent moves the body: the walk's strides follow its speed.
    if (model && !model->clips.empty()) Pace(*c, "Walk", kMeleeWalkPace);
    return c;
}

std::shared_ptr<AnimatorController> RangedEnemyController(const ModelAssetRef& model) {
    auto c = RangedEnemyController();
    AddClips(*c, model.get());
    return c;
}

std::shared_ptr<AnimatorController> MeleeEnemyController(bool gunner) {
    auto c = std::make_shared<AnimatorController>(gunner ? "GunnerEnemy" : "MeleeEnemy");
    c->AddInt("AttackNumber").AddBool("AttackEnter").AddBool("AttackExit");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 2.0f, true);
    base.AddState("Walk", 1.0f, true).rootMotion = {};
    base.AddState("Dead", 1.5f, false);
    base.AddState("Hit", 0.5f, false).AddTransition("Walk", 0.1f).AtExitTime(1.0f);
    AnimatorState& special = base.AddState("Special", 2.0f, false);
    special.AddEvent(0.3f, "StartFireThrow").AddEvent(1.8f, "StopFireThrow");
    special.AddTransition("Idle", 0.2f).AtExitTime(1.0f);
    for (int k = 1; k <= 3; ++k) {
        const std::string name = "Attack" + std::to_string(k);
        AnimatorState& attack = base.AddState(name, 0.9f, false);
        attack.AddBehaviour<game::AIAttackBehaviour>();
        if (gunner) attack.AddEvent(0.3f, "InstantiateBullet");
        attack.AddTransition("Walk", 0.15f).AtExitTime(1.0f);
        attack.AddTransition("Walk", 0.15f).When(ConditionMode::If, "AttackExit");
        if (gunner) {
            // Only variants 1 and 2 are ever chosen; the third state stays for the data's sake.
            base.AddAnyStateTransition(name, 0.1f)
                .When(ConditionMode::If, "AttackEnter")
                .When(ConditionMode::Equals, "AttackNumber", static_cast<float>(k));
            continue;
        }
        // A fist draws back before it swings: the blow a player can read and step away from.
        // The hit box opens with the attack state, after the wind-up. Entered from standing or
        // walking only: from any state it would start over from the strike while "AttackEnter"
        // still holds, and a flinch would not break it off.
        const std::string entry = "Windup" + std::to_string(k);
        AnimatorState& windup = base.AddState(entry, kMeleeWindUp, false);
        windup.AddTransition(name, 0.05f).AtExitTime(1.0f);
        windup.AddTransition("Walk", 0.15f).When(ConditionMode::If, "AttackExit");
        for (const char* from : {"Idle", "Walk"})
            base.AddState(from).AddTransition(entry, 0.1f)
                .When(ConditionMode::If, "AttackEnter")
                .When(ConditionMode::Equals, "AttackNumber", static_cast<float>(k));
    }
    return c;
}

std::shared_ptr<AnimatorController> RangedEnemyController() {
    auto c = std::make_shared<AnimatorController>("RangedEnemy");
    c->AddTrigger("Attack");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 2.0f, true);
    base.AddState("Walk", 1.0f, true);
    base.AddState("Chase", 0.7f, true);
    base.AddState("Dead", 1.5f, false);
    base.AddState("Attack", 0.6f, false).AddTransition("Chase", 0.1f).AtExitTime(1.0f);
    base.AddAnyStateTransition("Attack", 0.05f).When(ConditionMode::If, "Attack");
    return c;
}

std::shared_ptr<AnimatorController> GunController() {
    auto c = std::make_shared<AnimatorController>("Gun");
    c->AddTrigger("Fire");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Rest", 1.0f, true);
    base.AddState("Recoil", 0.2f, false).AddTransition("Rest", 0.05f).AtExitTime(1.0f);
    base.AddAnyStateTransition("Recoil", 0.0f).When(ConditionMode::If, "Fire");
    return c;
}

// --- Effects and projectiles ---

namespace {
// A death: a short spray of small sparks that fade as they fly, not a cloud that fills the view
// of a camera close by. Its emitter sits `drop` metres below the object the death places.
SceneObject* DeathBurst(Scene& s, const char* name, float drop) {
    SceneObject* fx = s.CreateObject(name);
    SceneObject* sparks = s.CreateObject("Sparks", &fx->transform());
    sparks->transform().SetLocalPosition({0, -drop, 0});
    auto& p = sparks->AddComponent<ParticleSystem>();
    p.duration = 0.3f;
    p.burstCount = 24;
    p.startSpeed = 5.0f;
    p.startSize = 0.12f;
    p.startLifetime = 0.45f;
    p.gravityModifier = 0.5f;
    p.startColor = {1.0f, 0.9f, 0.55f, 1.0f};
    p.endColor = {1.0f, 0.35f, 0.1f, 0.0f};
    auto& sound = fx->AddComponent<AudioSource>();
    sound.clip = clips::Noise("EnemyBlast", 0.6f, 0.3f, 0.6f);
    sound.spatialBlend = 1.0f;
    // Effects are not pooled: the blast goes once it has played.
    SceneObject::Destroy(fx, 2.0f);
    return fx;
}
}  // namespace

PrefabRef EnemyDeathBlast() {
    // A brawler's death places it 3 m up: the sparks fly from its chest.
    static const PrefabRef prefab = MakePrefab("EnemyDeathBlast", [](Scene& s) {
        return DeathBurst(s, "EnemyDeathBlast", BaseBehaviour::kExplosionHeight - kDeathBurstHeight);
    });
    return prefab;
}

PrefabRef MachineDeathBlast() {
    // A gunner machine's or a drone's death places it 1 m up, about its middle.
    static const PrefabRef prefab = MakePrefab("MachineDeathBlast", [](Scene& s) {
        return DeathBurst(s, "MachineDeathBlast", 0.0f);
    });
    return prefab;
}

PrefabRef GunnerBullet() {
    static const PrefabRef prefab = MakePrefab("GunnerBullet", [](Scene& s) {
        SceneObject* b = s.CreateObject("GunnerBullet");
        b->SetLayer(contract::kEnemyLayer);
        Part(s, "Slug", &b->transform(), PrimitiveType::Sphere, {}, {0.2f, 0.2f, 0.2f}, {1, 0.8f, 0.2f, 1}, true);
        auto& body = b->AddComponent<RigidBody>();
        body.mass = 0.2f;
        body.useGravity = false;
        body.collisionDetectionMode = CollisionDetectionMode::Continuous;
        auto& trigger = b->AddComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 0.15f;
        SceneObject* hit = s.CreateObject("HitEffect", &b->transform());
        auto& sparks = hit->AddComponent<ParticleSystem>();
        sparks.burstCount = 12;
        sparks.startLifetime = 0.3f;
        hit->SetActive(false);
        b->AddComponent<game::BulletAttribute>().HitEffect = hit;
        return b;
    });
    return prefab;
}

PrefabRef KitBullet() {
    static const PrefabRef prefab = MakePrefab("KitBullet", [](Scene& s) {
        SceneObject* b = s.CreateObject("KitBullet");
        b->SetLayer(contract::kEnemyLayer);
        Part(s, "Tracer", &b->transform(), PrimitiveType::Capsule, {}, {0.12f, 0.3f, 0.12f}, {1, 0.3f, 0.2f, 1}, true)
            ->transform()
            .SetLocalEulerAngles({90, 0, 0});
        auto& body = b->AddComponent<RigidBody>();
        body.mass = 1.0f;
        body.useGravity = false;
        body.collisionDetectionMode = CollisionDetectionMode::Continuous;
        auto& trigger = b->AddComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 0.15f;
        auto& shot = b->AddComponent<Projectile>();
        shot.damage = 15;
        shot.hitMask = contract::kEnemyShotMask;
        shot.lifeTime = 4.0f;
        return b;
    });
    return prefab;
}

PrefabRef LaserBeam() {
    static const PrefabRef prefab = MakePrefab("LaserBeam", [](Scene& s) {
        // A long thin emissive box along the muzzle's forward axis; damage is dealt by its owner.
        return Part(s, "LaserBeam", nullptr, PrimitiveType::Box, {0, 0, 0}, {0.08f, 0.08f, 40.0f}, {1, 0.1f, 0.1f, 1}, true);
    });
    return prefab;
}

// --- The seven templates ---

PrefabRef MeleeBrawler() {
    static const PrefabRef prefab = MakePrefab("MeleeBrawler", [](Scene& s) {
        SceneObject* root = Root(s, "MeleeBrawler");
        auto& brain = root->AddComponent<BaseBehaviour>();
        brain.Health = 100.0f;
        Brawler(s, *root, brain, 1.0f, kBrawlerColor, models::kBrawler);
        return root;
    });
    return prefab;
}

PrefabRef BossBrawler() {
    static const PrefabRef prefab = MakePrefab("BossBrawler", [](Scene& s) {
        SceneObject* root = Root(s, "BossBrawler");
        root->transform().SetLocalScale({1.4f, 1.4f, 1.4f});
        auto& brain = root->AddComponent<BaseBehaviour>();
        brain.Health = 400.0f;
        brain.Boss = true;
        brain.useSpecial = true;
        Brawler(s, *root, brain, 1.0f, kBossColor, models::kBoss);
        brain.AttackRange = 3.0f;
        // A boss shrugs blows off: hitting it never breaks its swing (nor its flame).
        if (auto* pacing = root->GetComponent<game::MeleePacing>()) pacing->Interruptible = false;
        root->AddComponent<game::BossAI>();
        SceneObject* flame = s.CreateObject("Flame", &root->transform());
        flame->transform().SetLocalPosition({0, 1.5f, 0.6f});
        auto& fire = flame->AddComponent<ParticleSystem>();
        fire.playOnAwake = false;
        fire.loop = true;
        fire.burstCount = 0;
        fire.rateOverTime = 120.0f;
        fire.coneAngle = 15.0f;
        fire.startSpeed = 12.0f;
        fire.startLifetime = 0.9f;
        fire.startColor = {1, 0.55f, 0.1f, 1};
        brain.SpecialParticle = &fire;
        return root;
    });
    return prefab;
}

PrefabRef Gunner() {
    static const PrefabRef prefab = MakePrefab("Gunner", [](Scene& s) {
        SceneObject* root = Root(s, "Gunner");
        auto& brain = root->AddComponent<game::ShootingBehaviour>();
        brain.Health = 80.0f;
        Brawler(s, *root, brain, 1.0f, kGunnerColor, models::kGunner);
        brain.AttackRange = 25.0f;
        brain.AttackDelay = 2.0f;
        // The rifle is drawn on the model's hand; this is where its shots leave from.
        SceneObject* muzzle = s.CreateObject("Rifle", &root->transform());
        muzzle->transform().SetLocalPosition({0.35f, 1.3f, 0.6f});
        brain.LookObject = muzzle;
        brain.Bullet = GunnerBullet();
        brain.BulletForce = 8.0f;  // an impulse on a 0.2 kg slug: 40 m/s
        brain.ShootDamage = 20.0f;
        brain.accuracy = 0.7f;
        auto& source = root->AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.spatialBlend = 1.0f;
        brain.Source = &source;
        brain.Clip = clips::Noise("GunnerShot", 0.15f, 0.8f, 0.5f);
        return root;
    });
    return prefab;
}

namespace {
// A gun on a ranged enemy, recoiling on "Fire".
SceneObject* Gun(Scene& s, Transform& parent, const Vec3& local) {
    SceneObject* gun = Part(s, "Gun", &parent, PrimitiveType::Cylinder, local, {0.15f, 0.4f, 0.15f}, kMetalColor);
    gun->transform().SetLocalEulerAngles({90, 0, 0});
    gun->SetTag(contract::kGunsTag);
    Animate(*gun, SharedController("gun", nullptr, [] { return GunController(); }));
    return gun;
}

AIBehaviour& Ranged(SceneObject& root, AIBehaviour::Catogary category, AIBehaviour::Shoot::ShootBehaviour kind) {
    auto& ai = root.AddComponent<AIBehaviour>();
    ai._catogary = category;
    ai._shoot._behaviour = kind;
    ai._shoot.TargetMask = contract::kHeroMask;
    ai._health.DeadBlast = MachineDeathBlast();
    auto& source = root.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1.0f;
    source.clip = clips::Tone("EnemyShot", 660.0f, 0.12f, 0.4f);
    return ai;
}
}  // namespace

PrefabRef LaserTurret() {
    static const PrefabRef prefab = MakePrefab("LaserTurret", [](Scene& s) {
        SceneObject* root = Root(s, "LaserTurret");
        root->GetComponent<game::EnemyHitFeedback>()->ShoveDistance = 0.0f;  // bolted down
        Part(s, "Base", &root->transform(), PrimitiveType::Cylinder, {0, 0.75f, 0}, {1.2f, 0.75f, 1.2f}, kMetalColor);
        root->AddComponent<BoxCollider>().size = {1.2f, 3.0f, 1.2f};
        root->GetComponent<BoxCollider>()->center = {0, 1.5f, 0};
        SceneObject* head = Part(s, "Turret", &root->transform(), PrimitiveType::Box, {0, 2.4f, 0}, {1.0f, 0.7f, 1.2f}, kDroneColor);
        SceneObject* muzzle = s.CreateObject("Muzzle", &head->transform());
        muzzle->transform().SetLocalPosition({0, 0, 0.7f});
        Gun(s, head->transform(), {0.3f, 0, 0.5f});
        Animate(*root, SharedController("turret", nullptr, [] { return RangedEnemyController(); }));
        auto& ai = Ranged(*root, AIBehaviour::Catogary::Static, AIBehaviour::Shoot::ShootBehaviour::Laser);
        ai.Turret = head;
        ai._targetLook.LookObject = &head->transform();
        ai._shoot.ShootRange = 35.0f;
        ai._shoot.DetectRange = 60.0f;
        ai._shoot.FireRate = 4.0f;
        ai._shoot.LaserTime = 1.0f;
        ai._shoot.Bullet = LaserBeam();
        ai._shoot.ShootPoints = {&muzzle->transform()};
        ai._health.MaxHealth = 150.0f;
        ai._health.Damage = 0.5f;  // per frame while the beam is on
        ai._health.FG = HealthBar(s, root->transform(), 3.4f);
        return root;
    });
    return prefab;
}

PrefabRef RouteWalker() {
    static const PrefabRef prefab = MakePrefab("RouteWalker", [](Scene& s) {
        SceneObject* root = Root(s, "RouteWalker");
        Body(*root, 0.45f, 1.9f);
        SceneObject* arm = s.CreateObject("GunArm", &root->transform());
        arm->transform().SetLocalPosition({0.45f, 1.3f, 0.3f});
        SceneObject* muzzle = s.CreateObject("Muzzle", &arm->transform());
        muzzle->transform().SetLocalPosition({0, 0, 0.6f});
        Gun(s, arm->transform(), {0, 0.15f, 0.2f});
        const ModelAssetRef model = ModelLibrary::Load(models::kRouteWalker);
        Animate(*root, SharedController("walker", model, [&] {
            auto controller = RangedEnemyController(model);
            Pace(*controller, "Walk", kWalkerWalkPace);
            Pace(*controller, "Chase", kWalkerChasePace);
            return controller;
        })).skeleton = model->skeleton;
        AddBody(*root, models::kRouteWalker);
        Legs(*root, 0.45f);
        root->AddComponent<game::WaypointProgressTrackerAI>();
        auto& ai = Ranged(*root, AIBehaviour::Catogary::Ground, AIBehaviour::Shoot::ShootBehaviour::Bullet);
        ai._shoot._shootType = AIBehaviour::Shoot::ShootType::Custom;
        ai._shoot.ShootRange = 25.0f;
        ai._shoot.DetectRange = 45.0f;
        ai._shoot.FireRate = 1.2f;
        ai._shoot.SpawnPoint = {&muzzle->transform()};
        ai._shoot._Bullet = KitBullet();
        ai._shoot._ShootForce = 2000.0f;  // one step of 0.02 s on 1 kg: 40 m/s
        ai._targetLook.LookObject = &arm->transform();
        ai._move.MoveSpeed = 2.5f;
        ai._move.RunSpeed = 4.0f;
        ai._health.MaxHealth = 120.0f;
        ai._health.FG = HealthBar(s, root->transform(), 2.4f);
        return root;
    });
    return prefab;
}

namespace {
SceneObject* DroneBody(Scene& s, const std::string& name, const char* modelPath) {
    SceneObject* root = Root(s, name);
    root->AddComponent<game::WaypointProgressTrackerAI>();
    const ModelAssetRef model = ModelLibrary::Load(modelPath);
    Animate(*root, SharedController("drone " + name, model, [&] { return RangedEnemyController(model); })).skeleton =
        model->skeleton;
    AddBody(*root, modelPath);
    return root;
}
}  // namespace

PrefabRef LaserDrone() {
    static const PrefabRef prefab = MakePrefab("LaserDrone", [](Scene& s) {
        SceneObject* root = DroneBody(s, "LaserDrone", models::kLaserDrone);
        root->AddComponent<SphereCollider>().radius = 0.6f;
        SceneObject* eye = s.CreateObject("Eye", &root->transform());
        eye->transform().SetLocalPosition({0, -0.2f, 0.4f});
        SceneObject* muzzle = s.CreateObject("Muzzle", &eye->transform());
        muzzle->transform().SetLocalPosition({0, 0, 0.2f});
        Gun(s, eye->transform(), {0, -0.1f, 0});
        auto& ai = Ranged(*root, AIBehaviour::Catogary::Fly, AIBehaviour::Shoot::ShootBehaviour::Laser);
        ai._targetLook.LookObject = &eye->transform();
        ai._shoot.ShootRange = 20.0f;
        ai._shoot.DetectRange = 40.0f;
        ai._shoot.FireRate = 3.0f;
        ai._shoot.LaserTime = 0.8f;
        ai._shoot.Bullet = LaserBeam();
        ai._shoot.ShootPoints = {&muzzle->transform()};
        ai._move.MoveSpeed = 1.0f;
        ai._health.MaxHealth = 60.0f;
        ai._health.Damage = 0.4f;
        ai._health.FG = HealthBar(s, root->transform(), 1.0f);
        return root;
    });
    return prefab;
}

PrefabRef KamikazeDrone() {
    static const PrefabRef prefab = MakePrefab("KamikazeDrone", [](Scene& s) {
        SceneObject* root = DroneBody(s, "KamikazeDrone", models::kKamikazeDrone);
        // The contact that sets it off; a kinematic body so it reports touching static things too.
        auto& trigger = root->AddComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 1.0f;
        root->AddComponent<RigidBody>().isKinematic = true;
        auto& ai = Ranged(*root, AIBehaviour::Catogary::Fly, AIBehaviour::Shoot::ShootBehaviour::Drone_Kamikaze);
        ai._shoot.ShootRange = 15.0f;
        ai._shoot.DetectRange = 40.0f;
        ai._shoot.FireRate = 0.5f;
        ai._move.MoveSpeed = 1.2f;
        ai._move.RunSpeed = 2.0f;
        ai._health.MaxHealth = 40.0f;
        ai._health.Damage = 60.0f;
        ai._health.FG = HealthBar(s, root->transform(), 1.0f);
        return root;
    });
    return prefab;
}

}  // namespace content
