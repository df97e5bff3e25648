// A turret's gun: fire() throws a shell from the muzzle with a random spread, with smoke and
// sound. The gun's firing animation calls it by name.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene/Scene.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

namespace game {

class CSC_weaponFire : public engine::Component {
public:
    engine::PrefabRef Shell;                            // the shell template
    engine::Ref<engine::Transform> Gun_End;             // the muzzle
    float shellSpeed = 5000.0f;                         // launch force along the muzzle's forward
    float randomDir = 20.0f;                            // spread: each force axis varies within ±randomDir
    engine::Ref<engine::ParticleSystem> m_smokeBarrel;  // optional

private:
    engine::Ref<engine::AudioSource> m_AudioSource;  // on the gun or its nearest parent

public:
    engine::AudioClipRef soundFire;

    void Start() override;
    // Fires one shell.
    void fire();

    GS_METHODS();
};

}  // namespace game
