// The car's engine note, its pitch and loudness following speed and throttle, and a crash when
// the car hits something hard.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/kits/Vehicle.h"

namespace content {

class CarEngineSound : public engine::Component {
public:
    engine::AudioClipRef Engine;
    engine::AudioClipRef Crash;
    float IdlePitch = 0.6f;    // standing
    float TopPitch = 2.2f;     // at the car's top speed
    float IdleVolume = 0.25f;
    float FullVolume = 0.5f;   // at full throttle
    float CrashSpeed = 6.0f;   // m/s of closing speed that sounds as a crash

    void Awake() override;
    void LateUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Vehicle> vehicle_;
    engine::Ref<engine::AudioSource> engine_, crash_;
};

}  // namespace content
