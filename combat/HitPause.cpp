#include "combat/HitPause.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace game {

using namespace engine;

void HitPause::Request(float realSeconds) {
    if (HitPause* p = Instance.Get(); p && p->isActiveAndEnabled()) p->Hold(realSeconds);
}

void HitPause::Awake() { Instance = this; }

void HitPause::Hold(float realSeconds) {
    if (!Holding()) {
        if (Time::timeScale() != 1.0f) return;  // paused, slowed by a result panel: leave it be
        Time::SetTimeScale(Scale);
    }
    left_ = std::max(left_, std::min(realSeconds, Longest));
}

void HitPause::Update() {
    if (!Holding()) return;
    left_ -= Time::unscaledDeltaTime();
    if (left_ <= 0.0f) Release();
}

void HitPause::Release() {
    left_ = 0.0f;
    // Someone else changed the time scale meanwhile (the pause menu, a result panel): theirs holds.
    if (Time::timeScale() == Scale) Time::SetTimeScale(1.0f);
}

void HitPause::OnDisable() {
    if (Holding()) Release();
}

}  // namespace game
