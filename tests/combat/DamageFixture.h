// Scenes for the contact-damage components: a floor, the gameplay Manager that counts kills (free
// roam, so a kill only updates its text), and helpers for pooled bullets, cars and templates that
// record what was made from them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/Bullet.h"
#include "content/CarForm.h"
#include "engine/kits/ObjectPool.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Text.h"
#include "game_flow/SceneContract.h"
#include "hero/Manager.h"
#include "tests/game_flow/GameFlowFixture.h"

namespace combat_test {

inline constexpr float kDt = 0.02f;
inline constexpr int kGroundLayer = 0;
inline constexpr int kEnemyLayer = game::contract::kEnemyLayer;
inline constexpr int kPlayerLayer = game::contract::kHeroLayer;

// Names of the objects built from recording templates, in build order.
struct Made {
    std::vector<std::string> names;
    int Count(const std::string& n) const {
        int c = 0;
        for (const std::string& s : names) c += s == n;
        return c;
    }
};

class DamageTest : public testing_support::GameFlowTest {
protected:
    game::Manager* manager = nullptr;
    engine::Text* killText = nullptr;
    std::shared_ptr<Made> made = std::make_shared<Made>();

    // Floor, Manager, then `more`; runs one frame so everything has started.
    void Build(const std::function<void(engine::Scene&)>& more) {
        MakeScene([&](engine::Scene& s) {
            engine::SceneObject* floor = s.CreateObject("Floor");
            floor->SetStatic(true);
            floor->SetLayer(kGroundLayer);
            floor->transform().SetPosition({0, -0.5f, 0});
            floor->AddComponent<engine::BoxCollider>().size = {200, 1, 200};
            BuildManager(s);
            if (more) more(s);
        });
        Steps(1);
    }

    void Steps(int n) { Frames(n, kDt); }
    void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }

    // A template that records each object built from it under `name`.
    engine::PrefabRef Recorder(const std::string& name) {
        std::shared_ptr<Made> log = made;
        return engine::MakePrefab(name, [log, name](engine::Scene& s) {
            log->names.push_back(name);
            return s.CreateObject(name);
        });
    }

    // A traffic-style car on the floor: rigid body, chassis, vehicle.
    static engine::SceneObject* Car(engine::Scene& s, const std::string& name, const engine::Vec3& at, float yaw = 0) {
        content::CarParts parts = content::BuildCar(s, name, nullptr);
        parts.root->transform().SetPositionAndRotation(at, engine::Quat::Euler(0, yaw, 0));
        return parts.root;
    }
    // The hero's car: a car tagged "Player" on the hero's layer.
    static engine::SceneObject* PlayerCar(engine::Scene& s, const engine::Vec3& at, float yaw = 0) {
        engine::SceneObject* car = Car(s, "HeroCar", at, yaw);
        car->SetTag("Player");
        car->SetLayer(kPlayerLayer);
        return car;
    }

    // A contact as `receiver`'s side sees it: `other` coming in at `relativeVelocity`.
    static engine::Collision ContactWith(engine::SceneObject& other, const engine::Vec3& relativeVelocity) {
        engine::Collision c;
        c.gameObject = &other;
        c.transform = &other.transform();
        c.collider = other.GetComponent<engine::Collider>();
        c.rigidbody = other.GetComponent<engine::RigidBody>();
        c.relativeVelocity = relativeVelocity;
        return c;
    }

    // The live record's coins, and those in the progress file (-1 without a file).
    static int CoinsInMemory() { return game::SaveData::Instance ? game::SaveData::Instance->Coins : -1; }
    int CoinsInFile() const {
        game::SaveData read;
        return read.ReadFrom(ReadSave()) ? read.Coins : -1;
    }

private:
    void BuildManager(engine::Scene& s) {
        engine::SceneObject* holder = s.CreateObject("Manager");
        manager = &holder->AddComponent<game::Manager>();
        killText = &s.CreateObject("KillText")->AddComponent<engine::Text>();
        manager->KillText = killText;
        engine::MaterialRef paint = engine::MakeMaterial("Paint", engine::Color::White());
        manager->PlayermaterialsToChange = {paint};
        manager->PlayerCarMaterialsToChange = {paint};
        manager->PlayerRobotMesh = &s.CreateObject("RobotMesh")->AddComponent<engine::SkinnedMeshRenderer>();
        manager->PlayerRobotAminationMesh = &s.CreateObject("ModelMesh")->AddComponent<engine::SkinnedMeshRenderer>();
        manager->MeshRendereForPlayerCar = &s.CreateObject("CarMesh")->AddComponent<engine::MeshRenderer>();
    }
};

}  // namespace combat_test
