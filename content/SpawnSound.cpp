/*
 * Awake makes the audio source that each OnSpawned call then plays Clip through.
 */
#include "content/SpawnSound.h"

#include "engine/core/SceneObject.h"

namespace content {

using namespace engine;

GS_DEFINE_METHODS(SpawnSound, Component, GS_M(SpawnSound, OnSpawned))

void SpawnSound::Awake() {
    AudioSource& s = gameObject().AddComponent<AudioSource>();
    s.playOnAwake = false;
    // Copied once here, so changing Volume or SpatialBlend after Awake does not reach the source.
    s.volume = Volume;
    s.spatialBlend = SpatialBlend;
    source_ = &s;
}

void SpawnSound::OnSpawned() {
    if (AudioSource* s = source_.Get()) s->PlayOneShot(Clip);
}

}  // namespace content
