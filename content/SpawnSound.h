// Plays a sound each time the object pool hands its object out: the hero's shot as its bullet
// leaves the muzzle, the crack of an impact where it strikes.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace content {

class SpawnSound : public engine::Component {
public:
    engine::AudioClipRef Clip;
    float Volume = 1.0f;
    float SpatialBlend = 0.0f;  // 1: quieter the farther from the camera (an impact down the street)

    void Awake() override;
    // Pool notification.
    void OnSpawned();

    GS_METHODS();

private:
    engine::Ref<engine::AudioSource> source_;
};

}  // namespace content
