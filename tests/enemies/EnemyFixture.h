// A small arena for enemy tests: a floor with a navigation mesh, a hero stand-in on layer 10
// tagged "Player", and the enemies' outgoing calls (kill count, hero damage) recorded.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "enemies/EnemyLinks.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/storage/Settings.h"
#include "game_flow/SaveData.h"
#include "game_flow/SceneContract.h"
#include "tests/support/EngineFixture.h"

namespace enemy_test {

class EnemyTest : public testing_support::EngineTest {
protected:
    int kills = 0;
    float heroDamage = 0.0f;
    int heroHits = 0;
    engine::SceneObject* hero = nullptr;

    EnemyTest() {
        game::EnemyLinks& links = game::EnemyLinks::Get();
        links.countKill = [this] { ++kills; };
        links.hurtHero = [this](float amount) {
            heroDamage += amount;
            ++heroHits;
        };
        links.hideMinimapItem = nullptr;
        game::SaveData::Instance = std::make_shared<game::SaveData>();
    }
    ~EnemyTest() override {
        game::EnemyLinks::Reset();
        game::SaveData::Instance.reset();
    }

    // The floor, the hero at `heroAt`, then `build`.
    engine::Scene& Arena(const engine::Vec3& heroAt, const std::function<void(engine::Scene&)>& build) {
        return MakeScene([&](engine::Scene& s) {
            engine::SceneObject* floor = s.CreateObject("Floor");
            floor->SetStatic(true);
            floor->transform().SetPosition({0, -0.5f, 0});
            floor->AddComponent<engine::BoxCollider>().size = {60, 1, 60};
            hero = s.CreateObject("Hero");
            hero->SetTag(game::contract::kPlayerTag);
            hero->SetLayer(game::contract::kHeroLayer);
            hero->transform().SetPosition(heroAt);
            hero->AddComponent<engine::SphereCollider>().radius = 0.5f;
            build(s);
        });
    }
};

}  // namespace enemy_test
