// A turret's shell: arms itself shortly after launch, explodes on its first trigger contact and
// removes itself after its lifetime (or soon after the explosion, whichever comes first). It
// deals no damage itself; a damage component on the template can.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

namespace game {

class CSC_Shell : public engine::Component {
public:
    float lifeTime = 2.0f;                                     // seconds after arming
    int shellDamage = 10;                                      // not read
    engine::Ref<engine::ParticleSystem> m_ExplosionParticles;  // optional
    engine::Ref<engine::AudioSource> m_ExplosionAudio;         // optional

    // Contacts this soon after launch (the turret itself) pass through.
    static constexpr float kArmDelay = 0.2f;
    // Seconds the exploded shell stays for its effect.
    static constexpr float kExplodedLife = 2.0f;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    bool armed() const { return checkCol; }
    bool exploded() const { return exploded_; }

private:
    engine::Sequence Life();

    bool checkCol = false;  // armed
    bool exploded_ = false;
};

}  // namespace game
