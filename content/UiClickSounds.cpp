/*
 * On start, adds one AudioSource and a click listener to each button found, except those in Skip;
 * buttons created later stay silent.
 */
#include "content/UiClickSounds.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace content {

using namespace engine;

void UiClickSounds::Start() {
    AudioSource& s = gameObject().AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.volume = Volume;
    s.ignoreListenerPause = true;
    s.priority = 0;  // a click is always heard
    Ref<AudioSource> source = &s;
    AudioClipRef clip = Clip;
    for (Button* b : gameObject().scene().FindObjectsOfType<Button>(true)) {
        if (std::any_of(Skip.begin(), Skip.end(), [b](const Ref<Button>& r) { return r.Get() == b; })) continue;
        // Captures a Ref rather than a pointer, so a press after the source is gone does nothing.
        b->onClick.AddListener([source, clip] {
            if (AudioSource* a = source.Get()) a->PlayOneShot(clip);
        });
    }
}

}  // namespace content
