// Bullet: the hero's bullet, handed out by the object pool "VBullet" (aimNshoot fires it).
//
// Damage chain: contact with an object on TargetLayer -> impact effect -> "RecieveDamage" by name
// with DamageAmount (melee enemies, enemy cars) -> back to the pool -> a flat Damage(30) on an
// AIBehaviour (ranged and flying enemies), whatever DamageAmount says. Any other contact only
// leaves an impact effect. The pool never destroys a bullet: the shooter sets TargetLayer and
// DamageAmount again on every shot.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

namespace game {

class Bullet : public engine::Component {
public:
    engine::PrefabRef ImpactEffect;       // spawned from the same pool at every contact
    engine::LayerMask TargetLayer = 0;    // layers that count as a hit
    float DamageAmount = 0.0f;            // sent to the object hit
    float DestroyTime = 5.0f;             // an unspent bullet returns to the pool after this

    // Seconds an impact effect stays out of the pool.
    static constexpr float kImpactTime = 2.0f;
    // What a bullet deals to an AIBehaviour, whatever its DamageAmount.
    static constexpr float kAIBehaviourDamage = 30.0f;

    // Pool notifications.
    void OnSpawned();
    void OnDespawned();

    void OnCollisionEnter(const engine::Collision& collision) override;

    GS_METHODS();
};

}  // namespace game
