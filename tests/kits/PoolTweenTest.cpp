// Object pools by name and the fill-amount tween.
#include <gtest/gtest.h>

#include "engine/kits/ObjectPool.h"
#include "engine/kits/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Counts the pool's callbacks on an object, so the tests can tell a reused instance from a new
// one. The pool tests spawn a two-object prefab through a named pool, hand it back at once or
// after a delay, and spawn again, comparing pointers and counts. The last test drives a fill tween
// frame by frame instead and needs no pool.
class PoolProbe : public Component {
public:
    int spawned = 0, despawned = 0, enables = 0;
    void OnSpawned() { ++spawned; }
    void OnDespawned() { ++despawned; }
    void OnEnable() override { ++enables; }
    GS_METHODS();
};
// OnSpawned and OnDespawned are not overrides like OnEnable; this table is what lets them be
// called by name.
GS_DEFINE_METHODS(PoolProbe, Component, GS_M(PoolProbe, OnSpawned), GS_M(PoolProbe, OnDespawned))

class PoolTest : public EngineTest {
protected:
    // Root and child each carry a probe, so a spawn can be checked to reach the whole hierarchy
    // and not just the root.
    PrefabRef bullet = MakePrefab("Bullet", [](Scene& s) {
        SceneObject* o = s.CreateObject("Bullet");
        o->AddComponent<PoolProbe>();
        s.CreateObject("Trail", &o->transform())->AddComponent<PoolProbe>();
        return o;
    });
    void SetUp() override { MakeScene(); }
};

TEST_F(PoolTest, SpawnedInstancesAreReusedNeverDestroyed) {
    ObjectPool& pool = PoolManager::Get("VBullet");
    EXPECT_EQ(&pool, &PoolManager::Get("VBullet"));
    SceneObject* a = pool.Spawn(bullet, {1, 2, 3}, Quat::Identity());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 3}));
    // The pointer stays usable across the despawn because the instance is switched off, not
    // destroyed.
    PoolProbe* probe = a->GetComponent<PoolProbe>();
    EXPECT_EQ(probe->spawned, 1);
    EXPECT_EQ(a->transform().GetChild(0)->gameObject().GetComponent<PoolProbe>()->spawned, 1);
    EXPECT_TRUE(pool.Despawn(a));
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(probe->despawned, 1);
    Frames(2);
    SceneObject* b = pool.Spawn(bullet, {4, 5, 6}, Quat::Identity());
    EXPECT_EQ(a, b);
    EXPECT_EQ(probe->spawned, 2);
    // One enable for each spawn: reuse goes through a real deactivation and activation.
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(pool.InstanceCount(), 1u);
    // The only instance is still out, so the pool has to make a second one.
    SceneObject* c = pool.Spawn(bullet, {}, Quat::Identity());
    EXPECT_NE(c, b);
    EXPECT_EQ(pool.SpawnedCount(), 2u);
}

TEST_F(PoolTest, DelayedDespawnBelongsToOneSpawn) {
    ObjectPool& pool = PoolManager::Get("VBullet");
    SceneObject* a = pool.Spawn(bullet, {}, Quat::Identity());
    // Due at 2.0 s. The object goes back at 1.0 s and is handed out again, and by 2.5 s the old
    // schedule must not have taken it from its new user.
    pool.Despawn(a, 2.0f);
    RunFor(1.0f);
    pool.Despawn(a);                                         // back early
    SceneObject* again = pool.Spawn(bullet, {}, Quat::Identity());  // handed out anew
    ASSERT_EQ(again, a);
    RunFor(1.5f);                                            // the first schedule is past due
    EXPECT_TRUE(pool.IsSpawned(a));
    pool.Despawn(a, 0.5f);
    RunFor(0.6f);
    EXPECT_FALSE(pool.IsSpawned(a));
}

TEST_F(PoolTest, ForeignObjectsAndMissingTemplates) {
    ObjectPool& pool = PoolManager::Get("Projectiles");
    SceneObject* stranger = scene().CreateObject("stranger");
    EXPECT_FALSE(pool.Despawn(stranger));
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 1);
    // An empty prefab throws instead of returning null.
    EXPECT_THROW(pool.Spawn(PrefabRef{}, {}, Quat::Identity()), MissingReference);
}

TEST_F(PoolTest, TweenMovesFillOverItsDurationAndReplaces) {
    SceneObject* o = scene().CreateObject("bar");
    Image& img = o->AddComponent<Image>();
    TweenSystem::TweenFill(img, 0.5f, 0.25f);
    Frames(1, 0.125f);
    // A new image is full, so halfway through the 0.25 s the fill is 1 + (0.5 - 1) * 0.5 = 0.75.
    EXPECT_NEAR(img.fillAmount(), 0.75f, 1e-4f);
    Frames(2, 0.125f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.5f);
    TweenSystem::TweenFill(img, -0.5f, 0.25f);  // below empty shows empty
    TweenSystem::TweenFill(img, 0.0f, 0.25f);
    // The second call on the same image takes the first one's place, so a single tween runs.
    EXPECT_EQ(scene().GetSystem<TweenSystem>().RunningCount(), 1u);
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
}

}  // namespace
