// The weapon kit: its pool, projectiles (direct hit and blast), ray weapons, the launcher gate and
// the order of its two damage routes (its own "ApplyDamage" first, then the hook).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kits/Projectile.h"
#include "engine/kits/Weapon.h"
#include "engine/kits/WeaponController.h"
#include "engine/kits/WeaponHooks.h"
#include "engine/kits/WeaponPool.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Records damage calls as text in the order they arrive, so a test can compare a whole sequence at
// once. The fixture points the global weapon hooks at this list and builds a shot prefab, and
// Victim components add their own entries. Shots reach a target either by calling Impact directly,
// which leaves physics out, or by flying or ray casting from a weapon. The list and the hooks
// outlive a single test, so the constructor clears the one and the destructor resets the other.
std::vector<std::string> g_calls;

// Notes the kit's by-name damage.
class Victim : public Component {
public:
    // The amount is cut to an int to keep the text short, so tests should use whole damage values.
    void ApplyDamage(float amount) { g_calls.push_back("ApplyDamage " + name() + " " + std::to_string(int(amount))); }
    GS_METHODS();
};
GS_DEFINE_METHODS(Victim, Component, GS_MF(Victim, ApplyDamage))

class WeaponKitTest : public EngineTest {
protected:
    WeaponPool* pool = nullptr;
    PrefabRef shot;

    WeaponKitTest() {
        g_calls.clear();
        WeaponHooks& h = WeaponHooks::Get();
        // The two hooks write different words, so the list shows which route a weapon took: "hook"
        // for projectiles, "search" for rays.
        h.damageProtected = [](float a) { g_calls.push_back("hook " + std::to_string(int(a))); };
        h.damageProtectedBySearch = [](Scene&, float a) { g_calls.push_back("search " + std::to_string(int(a))); };
        shot = MakePrefab("Shot", [](Scene& s) {
            SceneObject* o = s.CreateObject("Shot");
            auto& body = o->AddComponent<RigidBody>();
            // Without gravity a shot keeps to a straight line, and its speed can be compared with
            // the launch figure.
            body.useGravity = false;
            // At 30 m/s a shot moves 0.6 m in a 0.02 s step, more than its 0.4 m width, so
            // discrete checks could step past a thin target.
            body.collisionDetectionMode = CollisionDetectionMode::Continuous;
            auto& trigger = o->AddComponent<SphereCollider>();
            trigger.isTrigger = true;
            trigger.radius = 0.2f;
            o->AddComponent<Projectile>().damage = 7;
            return o;
        });
    }
    ~WeaponKitTest() override { WeaponHooks::Reset(); }

    void SetUp() override {
        MakeScene([&](Scene& s) { pool = &s.CreateObject("Kit")->AddComponent<WeaponPool>(); });
    }
    // Makes a box that notes its damage. Layer 10 marks a target as protected for projectiles; the
    // tag does so for rays.
    SceneObject* Target(const char* name, const Vec3& at, int layer, const char* tag = "Untagged") {
        SceneObject* o = scene().CreateObject(name);
        o->SetLayer(layer);
        o->SetTag(tag);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>();
        o->AddComponent<Victim>();
        return o;
    }
};

TEST_F(WeaponKitTest, DirectHitSendsApplyDamageFirstAndHooksOnlyTheProtectedLayer) {
    SceneObject* hero = Target("Hero", {0, 0, 10}, 10);
    SceneObject* crate = Target("Crate", {5, 0, 10}, 0);
    SceneObject* a = pool->Spawn(shot, {}, Quat::Identity());
    // Impact is called by hand, so the result depends on neither flight time nor collision
    // callbacks.
    a->GetComponent<Projectile>()->Impact(*hero, {0, 0, 10});
    SceneObject* b = pool->Spawn(shot, {}, Quat::Identity());
    b->GetComponent<Projectile>()->Impact(*crate, {5, 0, 10});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ApplyDamage Hero 7", "hook 7", "ApplyDamage Crate 7"}));
    EXPECT_EQ(pool->pool().SpawnedCount(), 0u) << "spent projectiles go back to the kit's pool";
}

TEST_F(WeaponKitTest, ExplosionReachesEachObjectInTheRadiusOnce) {
    SceneObject* hero = Target("Hero", {1, 0, 0}, 10);
    // A second collider on a child of the hero's body counts with the hero.
    hero->AddComponent<RigidBody>().isKinematic = true;
    SceneObject* arm = scene().CreateObject("Arm", &hero->transform());
    arm->SetLayer(10);
    arm->AddComponent<BoxCollider>();
    Target("Car", {-2, 0, 0}, 10);
    Target("Lamp", {0, 0, 2}, 0);
    Target("Far", {0, 0, 20}, 10);
    SceneObject* s = pool->Spawn(shot, {}, Quat::Identity());
    auto* p = s->GetComponent<Projectile>();
    p->explosionRadius = 4.0f;
    // The lamp is both the object struck and inside the radius, and must still be damaged once.
    p->Impact(*scene().Find("Lamp"), {0, 0, 0});
    int hooks = 0, applied = 0;
    for (const auto& c : g_calls) {
        // rfind with position 0 matches only at the start, which makes this a prefix test; the
        // bool adds 0 or 1.
        hooks += c.rfind("hook", 0) == 0;
        applied += c.rfind("ApplyDamage", 0) == 0;
        EXPECT_EQ(c.find("Far"), std::string::npos);
    }
    // Hero, car and lamp lie within 4 m of the blast, and Far at 20 m does not. The arm shares the
    // hero's body, so it adds no fourth call.
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(hooks, 2) << "hero and car, once each";
}

TEST_F(WeaponKitTest, ProjectileFliesFromTheLauncherAndHitsOnItsMask) {
    SceneObject* hero = Target("Hero", {0, 0, 8}, 10);
    hero->GetComponent<BoxCollider>()->size = {2, 2, 2};
    SceneObject* gun = scene().CreateObject("Gun");
    auto& weapon = gun->AddComponent<Weapon>();
    weapon.projectile = shot;
    weapon.launchSpeed = 30.0f;
    // The weapon's damage replaces the 7 set on the prefab, as the 12 in the recorded calls shows.
    weapon.damage = 12;
    auto& controller = gun->AddComponent<WeaponController>();
    controller.weapons = {&weapon};
    EXPECT_TRUE(controller.LaunchWeapon());
    EXPECT_FALSE(controller.LaunchWeapon()) << "cooling down";
    // The near face of the hero's box is at z = 7, about 0.23 s away at 30 m/s, so 0.6 s covers
    // the flight and the return to the pool.
    RunFor(0.6f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ApplyDamage Hero 12", "hook 12"}));
    EXPECT_EQ(pool->pool().SpawnedCount(), 0u);
}

TEST_F(WeaponKitTest, LauncherFiresOnlyWhileTheProtectedSideLives) {
    bool alive = false;
    // The hook captures the local by reference, so changing `alive` below takes effect at the next
    // launch.
    WeaponHooks::Get().protectedAlive = [&] { return alive; };
    SceneObject* gun = scene().CreateObject("Gun");
    auto& weapon = gun->AddComponent<Weapon>();
    weapon.projectile = shot;
    auto& controller = gun->AddComponent<WeaponController>();
    controller.weapons = {&weapon};
    EXPECT_FALSE(controller.LaunchWeapon());
    // The gate is checked before anything is spawned: a refused launch leaves the pool without a
    // single instance.
    EXPECT_EQ(pool->pool().InstanceCount(), 0u);
    alive = true;
    EXPECT_TRUE(controller.LaunchWeapon());
    EXPECT_EQ(pool->pool().SpawnedCount(), 1u);

    // Without the kit's pool a projectile weapon fires nothing.
    pool->SetEnabled(false);
    // Gives the cooldown of the last launch time to run down, so that it is not what refuses the
    // next one.
    RunFor(1.0f);
    EXPECT_FALSE(controller.LaunchWeapon());
}

TEST_F(WeaponKitTest, AProjectileThatMissedComesBackAtRest) {
    // A walker's volley as it fires one: one step's force on the shot along its own forward axis.
    auto fire = [&](const Quat& facing) {
        SceneObject* s = pool->Spawn(shot, {0, 5, 0}, facing);
        auto* body = s->GetComponent<RigidBody>();
        body->AddForce(s->transform().forward() * 2000.0f);
        return s;
    };
    SceneObject* first = fire(Quat::Identity());
    first->GetComponent<Projectile>()->lifeTime = 0.5f;
    // Spawn has already called this with the prefab's life time; calling it again starts the
    // countdown over with the 0.5 s just set.
    first->GetComponent<Projectile>()->OnSpawned();
    auto* body = first->GetComponent<RigidBody>();
    // Adds a spin the shot would not have by itself, so the last check can tell whether reuse
    // clears it.
    body->AddTorque({0, 50, 0}, ForceMode::Impulse);
    RunFor(0.2f);
    // A force of 2000 for one 0.02 s step on a mass of 1 gives 40 m/s.
    EXPECT_NEAR(body->velocity().z, 40.0f, 0.5f);
    RunFor(0.5f);  // nothing hit: handed back by its life time, still moving
    ASSERT_EQ(pool->pool().SpawnedCount(), 0u);

    // Respawned facing east: it flies east at the speed of a fresh shot, and does not spin.
    SceneObject* second = fire(Quat::Euler(0, 90, 0));
    ASSERT_EQ(second, first) << "the pool reuses the instance";
    RunFor(0.2f);
    const Vec3 v = body->velocity();
    // Facing east, forward is +X. Velocity kept from the first flight would leave about 40 in z,
    // which the next check rules out.
    EXPECT_NEAR(v.x, 40.0f, 0.5f);
    EXPECT_NEAR(v.z, 0.0f, 0.01f) << "the old flight north came back with the shot";
    EXPECT_NEAR(body->angularVelocity().Magnitude(), 0.0f, 1e-4f);
}

TEST_F(WeaponKitTest, RayShotHooksOnlyTheProtectedTag) {
    Target("Hero", {0, 0, 6}, 10, "Player");
    SceneObject* gun = scene().CreateObject("Gun");
    auto& weapon = gun->AddComponent<Weapon>();
    weapon.kind = Weapon::Kind::Ray;
    weapon.damage = 9;
    // With no cooldown the second shot can follow a frame later.
    weapon.cooldown = 0.0f;
    Frames(1);
    EXPECT_TRUE(weapon.Fire());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ApplyDamage Hero 9", "search 9"}));

    g_calls.clear();
    // Only the tag changes. The hero stays on layer 10, so the missing "search" entry shows that
    // rays go by the tag and not by the layer.
    scene().Find("Hero")->SetTag("Untagged");
    Frames(1);
    weapon.Fire();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ApplyDamage Hero 9"}));
}

}  // namespace
