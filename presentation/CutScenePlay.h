// Opens story level 1 with its cut-scene, then reveals the playable level; every other level,
// and free roam, reveals the level at once.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace game {

class CutScenePlay : public engine::Component {
public:
    engine::Ref<engine::SceneObject> CuTscene;  // the cut-scene's objects
    engine::Ref<engine::SceneObject> Project;   // the playable level content
    float Wait = 0.0f;                          // seconds of game time the cut-scene lasts
    engine::Ref<engine::AudioSource> Source;    // the cut-scene's sound
    float SoundWait = 0.0f;                     // seconds of game time before the sound starts

    // Decides when the component is created, before anything of the level starts.
    void Awake() override;
    // Ends the cut-scene now, as its timer would (a key or tap, a retry); nothing once it is over.
    void Skip();
    // The cut-scene shows and the level waits behind it.
    bool Playing() const { return playing_; }

private:
    void Reveal();
    bool playing_ = false;
    engine::Sequence RevealAfterCutScene();
    engine::Sequence PlaySoundLater();
};

}  // namespace game
