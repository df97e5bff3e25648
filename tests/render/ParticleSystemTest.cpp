// Particle effects play, stop and end the same with no renderer at all.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks when an effect counts as playing and how many particles it holds, through its cycle,
// looping, stops, activation and frozen time. Effect builds an object with a short one-shot burst;
// the tests adjust its fields, then start it with Play or by activation. Time passes through
// RunFor, or through Simulate for one effect alone. SetUp makes the scene first because Effect
// builds in it.
class ParticleSystemTest : public EngineTest {
protected:
    ParticleSystem& Effect(bool playOnAwake = false) {
        // Fields are set before OnEnable runs, as a scene builder does.
        Scene::BuildScope build(scene());
        SceneObject* o = scene().CreateObject("Blast");
        auto& p = o->AddComponent<ParticleSystem>();
        p.playOnAwake = playOnAwake;
        p.duration = 0.5f;
        // Shorter than the 0.5 s cycle, so between 0.3 s and 0.5 s the effect has no particles yet
        // still counts as playing.
        p.startLifetime = 0.3f;
        p.burstCount = 15;
        return p;
    }
    void SetUp() override { MakeScene(); }
};

TEST_F(ParticleSystemTest, OneShotBurstEndsAfterItsCycleAndLastParticle) {
    ParticleSystem& p = Effect();
    EXPECT_FALSE(p.isPlaying());
    p.Play();
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 15);
    RunFor(0.4f);
    EXPECT_TRUE(p.isPlaying());  // still in its cycle
    EXPECT_EQ(p.particleCount(), 0);
    // The total is now 0.6 s, past both the 0.5 s cycle and the 0.3 s lifetime.
    RunFor(0.2f);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, LoopKeepsPlayingUntilStopped) {
    ParticleSystem& p = Effect();
    p.loop = true;
    p.Play();
    // Four cycles of 0.5 s; the first burst is long dead by then.
    RunFor(2.0f);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_GT(p.particleCount(), 0);  // a new burst each cycle
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.isEmitting());
    RunFor(1.0f);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeRestartsOnEachActivationAndInactiveEffectsDoNotPlay) {
    ParticleSystem& p = Effect(true);
    EXPECT_TRUE(p.isPlaying());
    p.gameObject().SetActive(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0);
    p.Play();
    EXPECT_FALSE(p.isPlaying());
    p.gameObject().SetActive(true);  // a pooled effect spawned again
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildEffects) {
    ParticleSystem& root = Effect();
    SceneObject* child = scene().CreateObject("Sparks", &root.transform());
    auto& sparks = child->AddComponent<ParticleSystem>();
    sparks.playOnAwake = false;
    root.Play();
    EXPECT_TRUE(sparks.isPlaying());
    root.Stop();
    EXPECT_FALSE(sparks.isPlaying());
    // With false the call stays on root; sparks was stopped just above, so it would show if the
    // call reached it.
    root.Play(false);
    EXPECT_FALSE(sparks.isPlaying());
}

TEST_F(ParticleSystemTest, FrozenTimeFreezesTheEffect) {
    ParticleSystem& p = Effect();
    p.Play();
    Time::SetTimeScale(0.0f);
    RunFor(2.0f);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 15);
    EXPECT_FLOAT_EQ(p.time(), 0.0f);
    // The scale is static state, so it is put back by hand. The checks above are EXPECTs, which do
    // not leave the test when they fail, so this line is still reached.
    Time::SetTimeScale(1.0f);
}

TEST_F(ParticleSystemTest, ParticlesLeaveAlongTheConeAndFallWithGravity) {
    ParticleSystem& p = Effect();
    p.coneAngle = 0.0f;  // straight along forward
    p.gravityModifier = 1.0f;
    p.startLifetime = 5.0f;
    p.transform().SetEulerAngles({-90, 0, 0});  // forward points up
    p.Play();
    for (const auto& q : p.particles()) {
        EXPECT_NEAR(q.velocity.x, 0, 1e-4);
        EXPECT_GT(q.velocity.y, 0);
    }
    p.Simulate(1.0f);  // long enough to turn back down
    // The 5 s lifetime outlasts the simulated second. Without this check an empty list would let
    // the loop below pass.
    ASSERT_EQ(p.particleCount(), 15);
    for (const auto& q : p.particles()) EXPECT_LT(q.velocity.y, 0);
}

}  // namespace
