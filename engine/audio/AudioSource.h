// A sound emitter on a scene object: one main clip that plays, loops or stops, plus one-shot
// clips layered over it.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    int priority = 128;  // 0 highest, 256 lowest

    void Play();
    void Stop();
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    void SetVolume(float v);
    // The main clip is playing (a looping clip until stopped; otherwise for its length in real time).
    bool isPlaying() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0;
};

// The ear of the scene; its pause holds every sound.
class AudioListener : public Component {
public:
    static bool pause();
    static void SetPause(bool paused);
    static float volume;
};

}  // namespace engine
