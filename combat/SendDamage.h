// SendDamage: an attack volume on the hero's side (fists, kicks) that damages the enemy it enters.
//
// Damage chain: trigger entry by an enemy (layer 9 or tag "Enemy") -> AIBehaviour.Damage and
// EnemyCarHealth.RecieveDamage when present, the hit sound, then "ApplyDamage" by name to every
// component of the object touched (the melee enemy's BaseBehaviour receives it).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game_flow/SceneContract.h"

namespace game {

class SendDamage : public engine::Component {
public:
    float DamageAmount = 0.0f;                 // damage per contact
    engine::AudioClipRef Clip;                 // hit sound
    engine::Ref<engine::AudioSource> Source;   // plays Clip; optional

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
