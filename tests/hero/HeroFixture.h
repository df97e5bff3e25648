// The hero robot of the gameplay scene on real physics and animation: a street to stand on,
// optional walls and ceilings, and helpers to drive the named inputs step by step.
#pragma once

#include <functional>
#include <string>

#include "combat/HealthManager.h"
#include "content/HeroRobot.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game_flow/SceneContract.h"
#include "hero/NovaEffect.h"
#include "hero/TPCharacter.h"
#include "hero/TPUserControl.h"
#include "tests/support/EngineFixture.h"

namespace hero_test {

inline constexpr float kStep = 0.02f;         // the physics step
inline constexpr float kFrame = 1.0f / 60.0f;  // a rendered frame

class HeroTest : public testing_support::EngineTest {
protected:
    content::HeroRobot hero;
    engine::SceneObject* robot = nullptr;
    game::TPCharacter* motor = nullptr;
    engine::RigidBody* rb = nullptr;
    engine::Animator* anim = nullptr;
    engine::CapsuleCollider* capsule = nullptr;

    ~HeroTest() override { game::TPUserControl::AimingQuery = nullptr; }

    // Builds a street (top at y = 0), the hero at `at` facing `yaw`, and `more`; then lets the
    // hero settle on its feet for `settle` seconds.
    void Build(engine::Vec3 at = {}, float yaw = 0.0f, const std::function<void(engine::Scene&)>& more = nullptr,
               float settle = 0.5f, engine::SceneObject** wallOrientation = nullptr) {
        MakeScene([&](engine::Scene& s) {
            Box(s, "Street", {0, -0.5f, 0}, {200, 1, 200}, game::contract::kDefaultLayer);
            if (more) more(s);
            hero = content::BuildHeroRobot(s, at, yaw, wallOrientation ? *wallOrientation : nullptr);
        });
        robot = hero.robot;
        motor = hero.motor;
        rb = robot->GetComponent<engine::RigidBody>();
        anim = robot->GetComponent<engine::Animator>();
        capsule = robot->GetComponent<engine::CapsuleCollider>();
        if (settle > 0) Seconds(settle);
    }

    // Everything runs at the game's real rates: 60 rendered frames a second over the 50 Hz
    // physics step, so one frame in six has no physics step.
    void Frame() { Frames(1, kFrame); }
    // Runs frames until `n` physics steps have run.
    void Steps(int n) {
        for (int done = 0; done < n;) {
            Frame();
            done += engine_->fixedStepsLastFrame();
        }
    }
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f), kFrame); }
    // Runs frames for `s` seconds, calling `each` before every frame.
    void SecondsWith(float s, const std::function<void()>& each) {
        int n = static_cast<int>(s / kFrame + 0.5f);
        for (int i = 0; i < n; ++i) {
            each();
            Frame();
        }
    }

    void Stick(float x, float y) {
        input().SetAxis("Joystick Move X", x);
        input().SetAxis("Joystick Move Y", y);
    }
    float Yaw() const { return robot->transform().eulerAngles().y; }
    engine::Vec3 Position() const { return robot->transform().position(); }
    bool InState(const char* state, int layer = 0) const {
        return anim->GetCurrentAnimatorStateInfo(layer).IsName(state);
    }

    // A static box on the default layer.
    static engine::SceneObject* BoxAt(engine::Scene& s, const std::string& name, engine::Vec3 center,
                                      engine::Vec3 size) {
        return Box(s, name, center, size, game::contract::kDefaultLayer);
    }
    static engine::SceneObject* Box(engine::Scene& s, const std::string& name, engine::Vec3 center,
                                    engine::Vec3 size, int layer) {
        engine::SceneObject* o = s.CreateObject(name);
        o->SetLayer(layer);
        o->SetStatic(true);
        o->transform().SetPosition(center);
        o->AddComponent<engine::BoxCollider>().size = size;
        return o;
    }
};

// Counts how often a particle effect starts a new cycle, sampled once per frame.
class PlayCounter {
public:
    explicit PlayCounter(const engine::ParticleSystem& p) : p_(p) {}
    void Sample() {
        bool restarted = p_.isPlaying() && (!wasPlaying_ || p_.time() < lastTime_);
        if (restarted) ++plays;
        wasPlaying_ = p_.isPlaying();
        lastTime_ = p_.time();
    }
    int plays = 0;

private:
    const engine::ParticleSystem& p_;
    bool wasPlaying_ = false;
    float lastTime_ = 0.0f;
};

}  // namespace hero_test
