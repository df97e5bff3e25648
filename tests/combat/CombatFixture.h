// Scenes for the hero's health and the projectiles that drain it: a HUD bar with the health pool,
// and helpers for bullets, targets and walls on real physics.
#pragma once

#include <string>

#include "combat/HealthManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Image.h"
#include "game_flow/GameManager.h"
#include "game_flow/SceneContract.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

namespace combat_test {

inline constexpr int kHeroLayer = game::contract::kHeroLayer;
inline constexpr float kStep = 0.02f;

class CombatTest : public testing_support::EngineTest {
protected:
    game::HealthManager* health = nullptr;
    engine::Image* bar = nullptr;
    engine::AudioSource* source = nullptr;

    CombatTest() {
        game::GameManager::Instance().GameStatus.reset();
        // The scene holds no level controller, so a loss reported upward is logged as going nowhere.
        testing_support::ExpectErrorLine(
            "GameManager.GameLoose: no level controller on an object tagged GameController in this scene.");
    }
    ~CombatTest() override { game::GameManager::Instance().GameStatus.reset(); }

    // Builds the scene with the health pool (after storing `mode`, unless negative) plus `more`,
    // and runs the first frame so the pool has started.
    void Build(int mode, const std::function<void(engine::Scene&)>& more = nullptr) {
        if (mode >= 0) engine::Settings::SetInt("Mode", mode);
        MakeScene([&](engine::Scene& s) {
            engine::SceneObject* o = s.CreateObject("HealthBar");
            bar = &o->AddComponent<engine::Image>();
            source = &o->AddComponent<engine::AudioSource>();
            source->playOnAwake = false;
            health = &o->AddComponent<game::HealthManager>();
            health->HealthBar = bar;
            health->Source = source;
            health->Clip = engine::clips::Tone("Punch", 300.0f, 0.2f);
            if (more) more(s);
        });
        Steps(1);
    }

    void Steps(int n) { Frames(n, kStep); }
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }
    bool Lost() const { return game::GameManager::Instance().GameStatus == std::string("Loose"); }
    int RepeatedLossWarnings() const {
        return log_.Count(engine::LogLevel::Warning, "Game loose being called multiple times !");
    }

    // A static box on `layer`, solid or a trigger volume.
    static engine::SceneObject* Box(engine::Scene& s, const std::string& name, engine::Vec3 center, engine::Vec3 size,
                                    int layer, bool trigger = false) {
        engine::SceneObject* o = s.CreateObject(name);
        o->SetLayer(layer);
        o->transform().SetPosition(center);
        auto& box = o->AddComponent<engine::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
};

}  // namespace combat_test
