// Turret guns, their shells and the one-shot effect remover.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/CSC_ParticleDel.h"
#include "enemies/CSC_Shell.h"
#include "enemies/CSC_weaponFire.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using game::CSC_ParticleDel;
using game::CSC_Shell;
using game::CSC_weaponFire;
using testing_support::EngineTest;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// A shell like the game's: a trigger ball on a body without gravity, with an explosion child.
PrefabRef ShellTemplate(float lifeTime = 2.0f, bool withBody = true) {
    // Captures by value, because the builder may run after this function's parameters are gone.
    return MakePrefab("Shell", [=](Scene& s) {
        SceneObject* o = s.CreateObject("Shell");
        // Without gravity or a starting velocity the shell stays where it was spawned, so tests
        // can bring a wall to it at a chosen moment.
        if (withBody) o->AddComponent<RigidBody>().useGravity = false;
        SphereCollider& ball = o->AddComponent<SphereCollider>();
        ball.radius = 0.2f;
        ball.isTrigger = true;
        o->AddComponent<MeshRenderer>().mesh = PrimitiveType::Sphere;
        CSC_Shell& shell = o->AddComponent<CSC_Shell>();
        shell.lifeTime = lifeTime;
        SceneObject* fx = s.CreateObject("Explosion", &o->transform());
        ParticleSystem& burst = fx->AddComponent<ParticleSystem>();
        // Neither effect may start by itself, so that a playing burst or a counted blast can come
        // only from an explosion.
        burst.playOnAwake = false;
        // Longer than the 2 seconds an exploded shell is kept, so the end of the burst is not what
        // removes it.
        burst.duration = 3.0f;
        AudioSource& boom = fx->AddComponent<AudioSource>();
        boom.playOnAwake = false;
        boom.clip = clips::Noise("ShellBlast", 0.5f, 0.5f);
        shell.m_ExplosionParticles = &burst;
        shell.m_ExplosionAudio = &boom;
        return o;
    });
}

class TurretShellTest : public EngineTest {
protected:
    void Steps(int n) { Frames(n, kStep); }
    // Frames until `seconds` of game time have passed since the shell's first frame.
    void Until(float seconds) {
        // The argument is a point on the shell's clock, not a duration: Until(0.1f) followed by
        // Until(0.5f) runs 5 frames and then 20 more. The small tolerance keeps rounding in the
        // summed 0.02 s steps from adding an extra frame.
        while (Time::time() - start_ < seconds - 1e-4f)
            Steps(1);
    }
    SceneObject* Spawn(const PrefabRef& p, Vec3 at = {0, 0, 0}) {
        SceneObject* o = scene().Instantiate(p, at, Quat::Identity());
        Steps(1);  // its Start runs in this frame
        // Taken after the first frame, so times given to Until count from the shell's Start and
        // not from its creation.
        start_ = Time::time();
        return o;
    }
    // Has no rigid body, so it stays put until a test moves it. Tests park it at x = 50 and set it
    // onto the shell to cause a touch.
    SceneObject* Wall(Vec3 at) {
        SceneObject* w = scene().CreateObject("Wall");
        w->transform().SetPosition(at);
        w->AddComponent<BoxCollider>().size = {1, 1, 1};
        return w;
    }
    // Zero point for Until. Spawn sets it; a test that creates its object another way must set it
    // itself.
    double start_ = 0.0;
};

TEST_F(TurretShellTest, ContactBeforeArmingPassesThrough) {
    MakeScene();
    SceneObject* wall = Wall({50, 0, 0});
    Ref<SceneObject> shell = Spawn(ShellTemplate());
    Until(0.1f);
    wall->transform().SetPosition({0, 0, 0});  // the wall meets the shell at 0.1 s
    Until(0.5f);
    CSC_Shell* s = shell->GetComponent<CSC_Shell>();
    EXPECT_TRUE(s->armed());
    EXPECT_FALSE(s->exploded()) << "the touch came before arming and stays one touch";
    EXPECT_TRUE(shell->GetComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(audio().CountPlayed("ShellBlast"), 0);
    // A lifetime of 2 s ends about 2.2 s after the first frame, so the checks sit on either side
    // of that.
    Until(2.18f);
    EXPECT_TRUE(shell);
    Until(2.26f);  // waits end on whole frames
    EXPECT_FALSE(shell) << "removed at the end of its lifetime";
}

TEST_F(TurretShellTest, ExplosionAtOneSecondEndsWithTheLifetimeAtTwoPointTwo) {
    MakeScene();
    SceneObject* wall = Wall({50, 0, 0});
    Ref<SceneObject> shell = Spawn(ShellTemplate());
    // Keeps the shell moving, so that the zero velocity and fixed position checked later prove the
    // explosion stopped it. It is near z = 1 when the wall is put on it.
    shell->GetComponent<RigidBody>()->SetVelocity({0, 0, 1});
    Until(1.0f);
    wall->transform().SetPosition(shell->transform().position());
    Steps(1);
    CSC_Shell* s = shell->GetComponent<CSC_Shell>();
    ASSERT_TRUE(s->exploded());
    // Only the collider, the mesh and the motion are switched off. The object itself has to live
    // on, as its child plays the burst and the sound.
    EXPECT_FALSE(shell->GetComponent<SphereCollider>()->enabled());
    EXPECT_FALSE(shell->GetComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(shell->GetComponent<RigidBody>()->velocity(), Vec3::Zero());
    EXPECT_TRUE(shell->GetComponentInChildren<ParticleSystem>()->isPlaying());
    EXPECT_EQ(audio().CountPlayed("ShellBlast"), 1);
    const Vec3 burstAt = shell->transform().position();

    // Another touch after the blast changes nothing.
    wall->transform().SetPosition({50, 0, 0});
    Steps(2);
    wall->transform().SetPosition(burstAt);
    Steps(2);
    EXPECT_EQ(audio().CountPlayed("ShellBlast"), 1);

    Until(2.18f);
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->transform().position(), burstAt) << "an exploded shell stays where it burst";
    Until(2.26f);
    EXPECT_FALSE(shell) << "the lifetime ends before the explosion's 2 seconds";
}

TEST_F(TurretShellTest, EarlyExplosionIsRemovedTwoSecondsAfterTheBlast) {
    MakeScene();
    SceneObject* wall = Wall({50, 0, 0});
    // With a lifetime of 5 s only the blast can end the shell this early: 0.5 + 2 = 2.5 s, which
    // the two checks below enclose.
    Ref<SceneObject> shell = Spawn(ShellTemplate(5.0f));
    Until(0.5f);
    wall->transform().SetPosition({0, 0, 0});
    Steps(1);
    ASSERT_TRUE(shell->GetComponent<CSC_Shell>()->exploded());
    Until(2.47f);
    EXPECT_TRUE(shell);
    Until(2.55f);
    EXPECT_FALSE(shell);
}

// Build sets up a turret with a gun, a muzzle and smoke, and runs one step so the components have
// started. Nothing is fired until a test calls fire or sends it by name.
class GunTest : public TurretShellTest {
protected:
    SceneObject* turret = nullptr;
    SceneObject* gun = nullptr;
    SceneObject* muzzle = nullptr;
    CSC_weaponFire* fire = nullptr;
    ParticleSystem* smoke = nullptr;

    // The default template is built anew on each call. The parameter is moved into the gun through
    // the reference capture, so the scene builder must run only once.
    void Build(float randomDir, PrefabRef shell = ShellTemplate()) {
        MakeScene([&](Scene& s) {
            turret = s.CreateObject("Turret");
            turret->AddComponent<AudioSource>().playOnAwake = false;  // the gun's nearest parent
            gun = s.CreateObject("Gun", &turret->transform());
            // Pitched and yawed so that the muzzle's forward matches no world axis; a shell pushed
            // along a world axis would fail the direction checks.
            gun->transform().SetPositionAndRotation({0, 3, 0}, Quat::Euler(-10.0f, 30.0f, 0.0f));
            muzzle = s.CreateObject("Gun_End", &gun->transform());
            muzzle->transform().SetLocalPosition({0, 0, 1.5f});
            SceneObject* smokeObj = s.CreateObject("Smoke", &muzzle->transform());
            smoke = &smokeObj->AddComponent<ParticleSystem>();
            smoke->playOnAwake = false;
            fire = &gun->AddComponent<CSC_weaponFire>();
            fire->Shell = std::move(shell);
            fire->Gun_End = &muzzle->transform();
            fire->randomDir = randomDir;
            fire->m_smokeBarrel = smoke;
            fire->soundFire = clips::Noise("TurretShot", 0.3f, 0.8f);
        });
        Steps(1);
    }
    // Runs through the whole list without stopping, so the last live match wins, or null if there
    // is none. It goes by the name "Shell", which must stay equal to the one in ShellTemplate.
    SceneObject* LastShell() {
        SceneObject* found = nullptr;
        for (const auto& o : scene().objects())
            if (o->name() == "Shell" && !o->IsDestroyRequested()) found = o.get();
        return found;
    }
};

TEST_F(GunTest, WithoutSpreadTheShellFliesExactlyAlongTheMuzzle) {
    Build(0.0f);
    fire->fire();
    SceneObject* shell = LastShell();
    ASSERT_NE(shell, nullptr);
    // Read before any step has run, so the shell has not yet moved from its spawn position.
    EXPECT_EQ(shell->transform().position(), muzzle->transform().position());
    Steps(1);
    const Vec3 v = shell->GetComponent<RigidBody>()->velocity();
    const Vec3 forward = muzzle->transform().forward();
    EXPECT_NEAR(v.Magnitude(), 5000.0f * kStep, 1e-2f) << "5000 N on 1 kg for one 0.02 s step";
    EXPECT_NEAR(Angle(v, forward), 0.0f, 1e-2f);
    Steps(3);
    // 5000 * 0.02 = 100 units a second. A force applied on every step would have reached 400 after
    // these four.
    EXPECT_NEAR(shell->GetComponent<RigidBody>()->velocity().Magnitude(), 5000.0f * kStep, 1e-2f)
        << "the push lasts one step only";
}

TEST_F(GunTest, SpreadDrawsXYZInOrderWithinTheLimit) {
    Build(20.0f);
    Random::Seed(7);
    // Separate declarators are evaluated left to right, which fixes the order of the draws. As
    // arguments of a single call their order would be unspecified.
    const float x = Random::Range(-20.0f, 20.0f), y = Random::Range(-20.0f, 20.0f),
                z = Random::Range(-20.0f, 20.0f);
    // Seeding again makes fire draw the same three numbers. Any other use of Random between here
    // and the shot would shift them.
    Random::Seed(7);
    fire->fire();
    SceneObject* shell = LastShell();
    Steps(1);
    // The spread is a force added on the world axes, not an angle: up to 20 N per axis changes the
    // speed by at most 20 * 0.02 = 0.4.
    const Vec3 expected = (Vec3{x, y, z} + muzzle->transform().forward() * 5000.0f) * kStep;
    const Vec3 v = shell->GetComponent<RigidBody>()->velocity();
    EXPECT_NEAR(v.x, expected.x, 1e-2f);
    EXPECT_NEAR(v.y, expected.y, 1e-2f);
    EXPECT_NEAR(v.z, expected.z, 1e-2f);
    EXPECT_GT(Angle(v, muzzle->transform().forward()), 0.0f);
    // The largest deviation is the diagonal of that cube, sqrt(3) * 0.4, or about 0.69, plus a
    // little for rounding.
    EXPECT_LE(Distance(v, muzzle->transform().forward() * 5000.0f * kStep),
              std::sqrt(3.0f) * 20.0f * kStep + 1e-3f);
}

TEST_F(GunTest, FiringByNameSmokesAndSoundsOnTheParentSource) {
    Build(20.0f);
    Component::SendMessage(*gun, "fire");  // as the firing animation's event does
    EXPECT_NE(LastShell(), nullptr);
    EXPECT_TRUE(smoke->isPlaying());
    ASSERT_EQ(audio().CountPlayed("TurretShot"), 1);
    EXPECT_TRUE(audio().played().back().voice.oneShot);
    // The gun has no audio source of its own, so the sound has to come from the one on its parent.
    EXPECT_EQ(audio().played().back().voice.sourceName, "Turret");
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(GunTest, MissingTemplateOrBodyIsLoggedAndNothingBreaks) {
    testing_support::ExpectErrorLine("CSC_weaponFire on Gun has no shell template to fire.");
    testing_support::ExpectErrorLine("CSC_weaponFire on Gun: the shell has no rigid body to push.");
    // A null template reaches the gun, so the first shot has nothing to instantiate and ends after
    // its error line, with no shell and no sound.
    Build(0.0f, nullptr);
    fire->fire();
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "CSC_weaponFire on Gun has no shell template to fire."));
    EXPECT_EQ(LastShell(), nullptr);

    // The second case gets past the template check and fails only at the push, because this shell
    // is built without a body.
    fire->Shell = ShellTemplate(2.0f, false);
    fire->fire();
    EXPECT_TRUE(
        log_.Contains(LogLevel::Error, "CSC_weaponFire on Gun: the shell has no rigid body to push."));
    EXPECT_NE(LastShell(), nullptr) << "the shell still appears and clears itself away";
    EXPECT_EQ(audio().CountPlayed("TurretShot"), 1) << "only the shot that had a shell sounded";
}

TEST_F(TurretShellTest, ParticleDelRemovesItsObjectAfterItsLifetime) {
    MakeScene();
    SceneObject* fx = scene().CreateObject("Sparks");
    fx->AddComponent<CSC_ParticleDel>().lifeTime = 0.5f;
    Ref<SceneObject> ref = fx;
    Steps(1);
    // Spawn is not used here, so the zero point is set by hand after the first frame. The 0.5 s
    // lifetime then ends between the two checks.
    start_ = Time::time();
    Until(0.46f);
    EXPECT_TRUE(ref);
    Until(0.54f);
    EXPECT_FALSE(ref);
}

}  // namespace
