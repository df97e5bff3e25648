/*
 * Gives the car's object two audio sources, a loop for the engine and one for crashes, then
 * retunes the loop from the Vehicle's speed and throttle in LateUpdate and plays the crash over it
 * when a collision is fast enough.
 */
#include "content/CarEngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace content {

using namespace engine;

void CarEngineSound::Awake() {
    vehicle_ = GetComponent<Vehicle>();
    AudioSource& e = gameObject().AddComponent<AudioSource>();
    e.clip = Engine;
    e.loop = true;
    e.playOnAwake = true;
    e.volume = IdleVolume;
    e.pitch = IdlePitch;
    engine_ = &e;
    AudioSource& c = gameObject().AddComponent<AudioSource>();
    c.playOnAwake = false;
    crash_ = &c;
}

void CarEngineSound::LateUpdate() {
    const Vehicle* v = vehicle_.Get();
    AudioSource* e = engine_.Get();
    if (!v || !e) return;
    if (!e->isPlaying()) e->Play();  // with the car, each time it comes back
    const float top = v->maxSpeedKmh > 0.0f ? v->maxSpeedKmh : 1.0f;
    // With a top speed of 140 km/h, 70 gives a share of 0.5 and a default pitch of 0.6 + 1.6 * 0.5
    // = 1.4; faster than the top holds TopPitch.
    const float share = std::clamp(v->speedKmh() / top, 0.0f, 1.0f);
    e->SetPitch(IdlePitch + (TopPitch - IdlePitch) * share);
    e->SetVolume(IdleVolume + (FullVolume - IdleVolume) * std::clamp(std::fabs(v->throttle), 0.0f, 1.0f));
}

void CarEngineSound::OnCollisionEnter(const Collision& collision) {
    if (collision.relativeVelocity.Magnitude() < CrashSpeed) return;
    if (AudioSource* c = crash_.Get()) c->PlayOneShot(Crash);
}

}  // namespace content
