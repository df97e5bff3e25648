/*
 * Mirrors the button's interactable flag onto the lock every frame, calling SetActive only on a
 * mismatch.
 */
#include "content/LevelLockBadge.h"

namespace content {

void LevelLockBadge::LateUpdate() {
    engine::Button* b = Level.Get();
    engine::SceneObject* lock = Lock.Get();
    if (b && lock && lock->activeSelf() == b->interactable) lock->SetActive(!b->interactable);
}

}  // namespace content
