/*
 * Turns a component's settings into Voice requests for the current AudioDevice. Play and
 * PlayOneShot copy the settings at the moment of the call, with distance already worked into the
 * volume, so later edits to the fields reach a playing sound only through SetVolume and SetPitch.
 * The source keeps its own playing flag and start time, and isPlaying answers from those without
 * asking the device.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace engine {

float AudioListener::volume = 1.0f;
bool AudioListener::pause() { return AudioDevice::Current().Paused(); }
void AudioListener::SetPause(bool paused) { AudioDevice::Current().SetPaused(paused); }

void AudioSource::Awake() {}

float AudioSource::Rolloff(float d, float minD, float maxD) {
    if (d <= minD) return 1.0f;
    // With the 5 m and 120 m defaults, 20 m gives 5/20 times 100/115, about 0.22. The check above
    // has already dealt with a distance of zero.
    if (maxD <= minD || d >= maxD) return 0.0f;
    // Falls as 1/distance (as sound does), and to nothing at the far end.
    return (minD / d) * std::clamp((maxD - d) / (maxD - minD), 0.0f, 1.0f);
}

float AudioSource::HeardVolume(float v) const {
    if (mute) return 0.0f;
    if (spatialBlend <= 0.0f) return v;
    const Camera* ear = Camera::current();
    // Without a camera in the same scene there is no distance to measure, so the volume passes
    // unchanged.
    if (!ear || &ear->gameObject().scene() != &gameObject().scene()) return v;
    const float d = (transform().position() - ear->transform().position()).Magnitude();
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // A blend of 0.5 with a rolloff of 0.2 leaves 0.6 of the volume.
    return v * (1.0f - blend + blend * Rolloff(d, minDistance, maxDistance));
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip && !playing_) Play();
}

void AudioSource::OnDisable() {
    if (playing_) Stop();
}

void AudioSource::Play() {
    if (!clip) return;
    AudioDevice& d = AudioDevice::Current();
    // This also cuts one-shots of this source that are still sounding.
    if (playing_) d.StopSource(HandleIndex());
    Voice v;
    v.sourceId = HandleIndex();
    v.sourceName = name();
    v.clip = clip;
    v.volume = HeardVolume(volume);
    v.pitch = pitch;
    v.loop = loop;
    v.priority = priority;
    v.ignorePause = ignoreListenerPause;
    d.Start(v);
    playing_ = true;
    startedAt_ = Time::realtimeAsDouble();
}

void AudioSource::Stop() {
    playing_ = false;
    AudioDevice::Current().StopSource(HandleIndex());
}

// Leaves playing_ alone, so isPlaying speaks for the main clip and not for one-shots.
void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot) return;
    Voice v;
    v.sourceId = HandleIndex();
    v.sourceName = name();
    v.clip = oneShot;
    v.volume = HeardVolume(volume * volumeScale);
    v.pitch = pitch;
    v.oneShot = true;
    v.priority = priority;
    v.ignorePause = ignoreListenerPause;
    AudioDevice::Current().Start(v);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    // While muted, the device gets 0 but the field keeps the requested value.
    AudioDevice::Current().SetSourceVolume(HandleIndex(), mute ? 0.0f : v);
}

void AudioSource::SetPitch(float p) {
    if (p == pitch) return;
    pitch = p;
    if (playing_) AudioDevice::Current().SetSourcePitch(HandleIndex(), p);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop) return true;
    // A 2 s clip at pitch 2 counts as playing for 1 s. A pitch of zero or less counts as 1, as in
    // the mixer.
    return Time::realtimeAsDouble() - startedAt_ < clip->length() / (pitch > 0 ? pitch : 1.0f);
}

}  // namespace engine
