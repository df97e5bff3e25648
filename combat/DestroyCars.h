// DestroyCars: a car or prop that the hero's car wrecks when it rams it above 60 km/h.
//
// Damage chain: contact with a car tagged "Player" whose vehicle went more than 60 km/h ->
//   an AI-driven car (it carries the vehicle kit's AIDriver): explosion and wreck, minimap item
//   hidden, one kill, 80 coins saved at once, the level's kill condition, the car removed;
//   an enemy with an AIBehaviour: Damage(200);
//   anything else: wreck and explosion in its place, the object switched off.
//
// The ram speed is the player car's speed as its vehicle reported it when the physics step that
// made the contact began: contacts arrive after the step has resolved the impact, and by then a
// car that hit something head-on reports a fraction of the speed it rammed at.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace game {

class DestroyCars : public engine::Component {
public:
    float CurrentSpeed = 0.0f;               // speed of the last player car that touched it (km/h)
    engine::PrefabRef DestroyedObj;          // wreck left in its place
    engine::PrefabRef ExpolisionPareticles;  // explosion effect

    // A ram counts above this speed, km/h.
    static constexpr float kRamSpeed = 60.0f;
    static constexpr int kWreckCoins = 80;
    static constexpr float kAIBehaviourDamage = 200.0f;

    // The other side's speed in km/h before the step that made `collision`.
    float SpeedBeforeContact(const engine::Collision& collision) const;

    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Vec3 velocityBeforeStep_{};  // own body's velocity as the step began
    // Wrecked already: later contacts of the same frame (the object goes at its end) pay nothing.
    bool wrecked_ = false;
};

}  // namespace game
