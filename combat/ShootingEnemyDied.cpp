/*
 * Turns the hero car's speed into damage for gunners it runs into. FixedUpdate stores the speed
 * before each step and the contact handler reads that stored value.
 */
#include "combat/ShootingEnemyDied.h"

#include "enemies/ShootingBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/kits/Vehicle.h"
#include "engine/physics/Collision.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

void ShootingEnemyDied::FixedUpdate() {
    Vehicle* own = GetComponent<Vehicle>();
    // Without a Vehicle the speed stays 0 and no contact counts as a ram.
    speedBeforeStep_ = own ? own->speedKmh() : 0.0f;
}

void ShootingEnemyDied::OnCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.gameObject;
    if (!other || !other->CompareTag(contract::kEnemyTag)) return;
    // The speed must exceed 60; exactly 60 does nothing.
    if (!(speedBeforeStep_ > kRamSpeed)) return;
    ShootingBehaviour* gunner = other->GetComponent<ShootingBehaviour>();
    if (!gunner) return;
    Component::SendMessage(*other, "RecieveDamage", gunner->Boss ? kBossDamage : kGunnerDamage);
}

}  // namespace game
