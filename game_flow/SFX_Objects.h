// The gameplay scene's sounds the level controller drives.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace game {

struct SFX_Objects {
    std::vector<engine::Ref<engine::SceneObject>> BGMusicLoops;  // deactivated when the level ends
    engine::AudioClipRef LevelCompleteSFX;
    engine::AudioClipRef LevelFailedSFX;
    engine::Ref<engine::SceneObject> CountDown;  // the last-seconds countdown sound
};

}  // namespace game
