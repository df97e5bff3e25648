/*
 * An armed hit box is spent by its first touch on a masked layer, special or not.
 */
#include "enemies/AIHitBoxDamage.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "enemies/BaseBehaviour.h"

namespace game {

void AIHitBoxDamage::Awake() { Control = GetComponentInParent<BaseBehaviour>(); }

void AIHitBoxDamage::OnTriggerEnter(engine::Collider& other) {
    if (!engine::MaskHasLayer(layerMask, other.gameObject().layer()) || !Attack) return;
    // Cleared before the event, so a listener's re-arming survives.
    Attack = false;
    if (IsSpecial) TriggerEnter.Invoke();
}

}  // namespace game
