/*
 * Compares the health pool with its value on the previous frame and plays the clip on a drop, at
 * most once per MinInterval; a rise makes no sound.
 */
#include "content/HurtSound.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace content {

using namespace engine;

void HurtSound::Start() {
    AudioSource& s = gameObject().AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.volume = Volume;
    source_ = &s;
    if (const game::HealthManager* h = Health.Get()) last_ = h->Health;
}

void HurtSound::LateUpdate() {
    const game::HealthManager* h = Health.Get();
    if (!h) return;
    const float now = Time::time();
    if (h->Health < last_ && now >= quietUntil_) {
        if (AudioSource* s = source_.Get()) s->PlayOneShot(Clip);
        quietUntil_ = now + MinInterval;
    }
    // Updated even while the cry is held back, so a muted hit is not heard late.
    last_ = h->Health;
}

}  // namespace content
