// An enemy gunner's bullet: a trigger volume on a rigid body that damages the hero when it
// enters a collider on one of its target layers, and ends itself on anything else but the
// gunner that fired it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"

namespace game {

class BulletAttribute : public engine::Component {
public:
    engine::LayerMask targetLayerMask = 0;   // layers that count as a hit (the gunner's enemy mask)
    int EnemyLayer = 0;                      // copied by the gunner; not read here
    float DamageAmount = 0.0f;               // damage to the hero
    float DestroyTime = 2.0f;                // seconds the bullet lingers after a hit
    engine::Ref<engine::SceneObject> HitEffect;  // switched on at a hit; optional
    // The gunner that fired it, set by the gunner: its own limbs and body, which the muzzle sits
    // among, neither stop nor take the shot. Optional.
    engine::Ref<engine::SceneObject> Shooter;

    // Longest life of a bullet that hits nothing.
    static constexpr float kLifeTime = 10.0f;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool spent_ = false;  // a hit already dealt its damage
};

}  // namespace game
