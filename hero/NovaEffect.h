// Plays the hero's landing blast once per touchdown (and once when it first stands on ground).
#pragma once

#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"
#include "hero/TPCharacter.h"

namespace game {

class NovaEffect : public engine::Component {
public:
    engine::Ref<TPCharacter> _character;          // the motor on the same object
    engine::Ref<engine::ParticleSystem> NovaBlast;  // the blast effect
    bool canBlast = false;                        // the blast of this touchdown has played

    void Awake() override;
    void Update() override;
};

}  // namespace game
