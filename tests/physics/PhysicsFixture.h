// Small scenes for the physics tests: a floor, balls, boxes and a component that records contacts.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace physics_test {

// Records contact and trigger callbacks as "enter:<other object>" lines.
class ContactLog : public engine::Component {
public:
    std::vector<std::string> lines;
    engine::Collision lastEnter;

    void OnCollisionEnter(const engine::Collision& c) override {
        lines.push_back("enter:" + c.gameObject->name());
        lastEnter = c;
    }
    void OnCollisionExit(const engine::Collision& c) override { lines.push_back("exit:" + c.gameObject->name()); }
    void OnTriggerEnter(engine::Collider& other) override { lines.push_back("tenter:" + other.name()); }
    void OnTriggerExit(engine::Collider& other) override { lines.push_back("texit:" + other.name()); }
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    // Runs whole physics steps (one per frame).
    void Steps(int n) { Frames(n, kStep); }
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }
    // The game's real rates: 60 rendered frames a second over the 50 Hz step.
    void FramesFor(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); }

    // A static box with its top face at `topY`.
    static engine::SceneObject* Floor(engine::Scene& s, float topY = 0.0f, const std::string& name = "Floor",
                                      engine::Vec3 size = {40, 1, 40}) {
        engine::SceneObject* o = s.CreateObject(name);
        o->SetStatic(true);
        o->transform().SetPosition({0, topY - size.y * 0.5f, 0});
        o->AddComponent<engine::BoxCollider>().size = size;
        return o;
    }
    // A static box of `size` centred at `center`.
    static engine::SceneObject* Box(engine::Scene& s, const std::string& name, engine::Vec3 center, engine::Vec3 size,
                                    int layer = 0, bool trigger = false) {
        engine::SceneObject* o = s.CreateObject(name);
        o->SetLayer(layer);
        o->transform().SetPosition(center);
        auto& box = o->AddComponent<engine::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
    // A simulated ball of radius 0.5.
    static engine::SceneObject* Ball(engine::Scene& s, const std::string& name, engine::Vec3 at, int layer = 0) {
        engine::SceneObject* o = s.CreateObject(name);
        o->SetLayer(layer);
        o->transform().SetPosition(at);
        o->AddComponent<engine::SphereCollider>().radius = 0.5f;
        o->AddComponent<engine::RigidBody>();
        return o;
    }
};

}  // namespace physics_test
