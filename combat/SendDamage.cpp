/*
 * Offers one hit to each kind of enemy health the touched object may carry. Components are looked
 * up on the collider's own object, not on its parents.
 */
#include "combat/SendDamage.h"

#include "combat/EnemyCarHealth.h"
#include "enemies/AIBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

namespace {
const Name kApplyDamage("ApplyDamage");
}  // namespace

void SendDamage::OnTriggerEnter(Collider& other) {
    SceneObject& target = other.gameObject();
    // The enemy layer is hit even without the tag.
    if (target.layer() != contract::kEnemyLayer && !target.CompareTag(contract::kEnemyTag)) return;
    if (AIBehaviour* ai = target.GetComponent<AIBehaviour>()) ai->Damage(DamageAmount);
    if (AudioSource* source = Source.Get()) source->PlayOneShot(Clip);
    if (EnemyCarHealth* car = target.GetComponent<EnemyCarHealth>()) car->RecieveDamage(DamageAmount);
    // EnemyCarHealth registers only "RecieveDamage", so this other name does not hurt a car a
    // second time.
    Component::SendMessage(target, kApplyDamage, DamageAmount);
}

}  // namespace game
