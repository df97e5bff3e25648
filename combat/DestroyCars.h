// DestroyCars: a car or prop that the hero's car wrecks when it rams it above 60 km/h.
//
// Damage chain: contact with a car tagged "Player" whose vehicle reports more than 60 km/h ->
//   an AI-driven car (it carries the vehicle kit's AIDriver): explosion and wreck, minimap item
//   hidden, one kill, 80 coins saved at once, the level's kill condition, the car removed;
//   an enemy with an AIBehaviour: Damage(200);
//   anything else: wreck and explosion in its place, the object switched off.
#pragma once

#include "engine/core/Component.h"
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

    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    // Wrecked already: later contacts of the same frame (the object goes at its end) pay nothing.
    bool wrecked_ = false;
};

}  // namespace game
