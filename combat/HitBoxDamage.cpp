/*
 * Each arming allows one hit; Attack is cleared before the event, so a handler may arm it again.
 */
#include "combat/HitBoxDamage.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace game {

void HitBoxDamage::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().layer() != LayerNumber || !Attack) return;
    Attack = false;
    if (IsSpecial) TriggerEnter.Invoke();
}

}  // namespace game
