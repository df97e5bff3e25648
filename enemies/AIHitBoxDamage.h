// AIHitBoxDamage: a trigger on an enemy's limb or weapon, armed by AIAttackBehaviour while an
// attack state plays. One hit per opening; a special hit box then raises TriggerEnter.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/PhysicsTypes.h"
#include "enemies/ColliderType.h"

namespace game {

class BaseBehaviour;

class AIHitBoxDamage : public engine::Component {
public:
    bool Attack = false;
    bool IsSpecial = false;
    ColliderType Type = ColliderType::RightHand;
    engine::Event TriggerEnter;
    float DamageAmount = 0.0f;
    int LayerNumber = 0;
    engine::LayerMask layerMask = 0;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<BaseBehaviour> Control;
};

}  // namespace game
