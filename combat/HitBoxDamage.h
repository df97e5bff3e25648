// HitBoxDamage: an armed hit volume. The first contact by a collider on exactly `LayerNumber`
// disarms it and, for a special blow, fires the scene-bound TriggerEnter. Whoever arms the volume
// (the scene, or an animation driving `Attack`) reads Type and DamageAmount; this component does not.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "enemies/ColliderType.h"

namespace game {

class HitBoxDamage : public engine::Component {
public:
    bool Attack = false;                        // armed; cleared by the first qualifying contact
    bool IsSpecial = false;                     // a qualifying contact invokes TriggerEnter
    ColliderType Type = ColliderType::RightHand;  // the limb or weapon; not read here
    engine::Event TriggerEnter;                 // what a special hit does
    float DamageAmount = 0.0f;                  // carried for whoever arms the volume
    int LayerNumber = 0;                        // the single layer that counts as a hit

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
