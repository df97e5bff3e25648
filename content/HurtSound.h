// The hero's cry when a blow, a bullet or a blast takes health off it: it listens to the health
// pool, so every route of damage is heard, and a flurry of hits is not one long rattle.
#pragma once

#include "combat/HealthManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace content {

class HurtSound : public engine::Component {
public:
    engine::Ref<game::HealthManager> Health;
    engine::AudioClipRef Clip;
    float Volume = 0.8f;
    float MinInterval = 0.25f;  // seconds of game time between two cries

    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::AudioSource> source_;
    float last_ = 0.0f;      // health at the last look
    float quietUntil_ = 0.0f;
};

}  // namespace content
