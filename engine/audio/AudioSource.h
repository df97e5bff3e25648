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
    bool ignoreListenerPause = false;  // sounds while the listener is paused (the pause menu's clicks)
    // 0: heard alike everywhere (music, the hero's own sounds); 1: quieter the farther the source
    // is from the camera when it starts to play, silent beyond maxDistance.
    float spatialBlend = 0.0f;
    float minDistance = 5.0f;    // full volume within this many metres
    float maxDistance = 120.0f;

    // The share of its volume a spatial sound keeps `distance` metres away.
    static float Rolloff(float distance, float minDistance, float maxDistance);

    void Play();
    void Stop();
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    void SetVolume(float v);
    // Changes the pitch, of the clip already playing too.
    void SetPitch(float p);
    // The main clip is playing (a looping clip until stopped; otherwise for its length in real time).
    bool isPlaying() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // volume, scaled by the distance to the listening camera as spatialBlend asks.
    float HeardVolume(float v) const;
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
