// Footstep sounds, played by the walk and run animation events "RightFoot" and "LeftFoot" on a
// child audio source of their own.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace game {

class FootStep : public engine::Component {
public:
    float volume = 1.0f;
    engine::AudioClipRef RightFootClip;
    engine::AudioClipRef LeftFootClip;
    engine::Ref<engine::AudioSource> Source;  // made at creation on the child "FootStepSound"

    void Awake() override;
    void RightFoot();
    void LeftFoot();

    GS_METHODS();
};

}  // namespace game
