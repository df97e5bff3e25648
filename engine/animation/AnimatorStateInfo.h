// AnimatorStateInfo: a snapshot of the state a layer plays.
#pragma once

#include <string_view>

#include "engine/core/Name.h"

namespace engine {

struct AnimatorStateInfo {
    Name name;
    Name tag;
    // Index of the state in its layer; -1 when the layer plays nothing.
    int stateIndex = -1;
    // Time in clip lengths since the state started: 0.5 halfway through the first play, 2.25 a
    // quarter into the third loop. Non-looping states keep counting past 1.
    float normalizedTime = 0.0f;
    // Clip length in seconds.
    float length = 0.0f;
    // Playback speed (state speed × speed parameter × animator speed).
    float speed = 1.0f;
    bool loop = false;

    bool IsName(Name n) const { return stateIndex >= 0 && name == n; }
    bool IsTag(Name t) const { return stateIndex >= 0 && tag == t; }
};

}  // namespace engine
