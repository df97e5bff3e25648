#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

float AudioListener::volume = 1.0f;
bool AudioListener::pause() { return AudioDevice::Current().Paused(); }
void AudioListener::SetPause(bool paused) { AudioDevice::Current().SetPaused(paused); }

void AudioSource::Awake() {}

void AudioSource::OnEnable() {
    if (playOnAwake && clip && !playing_) Play();
}

void AudioSource::OnDisable() {
    if (playing_) Stop();
}

void AudioSource::Play() {
    if (!clip) return;
    AudioDevice& d = AudioDevice::Current();
    if (playing_) d.StopSource(HandleIndex());
    Voice v;
    v.sourceId = HandleIndex();
    v.sourceName = name();
    v.clip = clip;
    v.volume = mute ? 0.0f : volume;
    v.pitch = pitch;
    v.loop = loop;
    v.priority = priority;
    d.Start(v);
    playing_ = true;
    startedAt_ = Time::realtimeAsDouble();
}

void AudioSource::Stop() {
    playing_ = false;
    AudioDevice::Current().StopSource(HandleIndex());
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot) return;
    Voice v;
    v.sourceId = HandleIndex();
    v.sourceName = name();
    v.clip = oneShot;
    v.volume = mute ? 0.0f : volume * volumeScale;
    v.pitch = pitch;
    v.oneShot = true;
    v.priority = priority;
    AudioDevice::Current().Start(v);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    AudioDevice::Current().SetSourceVolume(HandleIndex(), mute ? 0.0f : v);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop) return true;
    return Time::realtimeAsDouble() - startedAt_ < clip->length() / (pitch > 0 ? pitch : 1.0f);
}

}  // namespace engine
