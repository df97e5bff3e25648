// Every button of a scene clicks when pressed, the pause menu's too (the click ignores the
// listener's pause).
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace content {

class UiClickSounds : public engine::Component {
public:
    engine::AudioClipRef Clip;
    float Volume = 0.7f;
    std::vector<engine::Ref<engine::Button>> Skip;  // buttons that click by themselves

    // Wires the buttons the scene has when it starts.
    void Start() override;
};

}  // namespace content
