/*
 * Collects a hierarchy's rigid bodies and colliders into caller-owned lists, then flips those
 * lists between kinematic and simulated without walking the hierarchy again.
 */
#include "engine/kits/Ragdoll.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/ConstantForce.h"

namespace engine {

void Ragdoll::Gather(const Transform& root, Bodies& bodies, Colliders& colliders) {
    // Emptied first, so gathering again into the same lists leaves no duplicates or parts of an
    // earlier root.
    bodies.clear();
    colliders.clear();
    for (RigidBody* b : root.gameObject().GetComponentsInChildren<RigidBody>()) bodies.emplace_back(b);
    for (Collider* c : root.gameObject().GetComponentsInChildren<Collider>()) colliders.emplace_back(c);
}

void Ragdoll::SetSimulated(const Bodies& bodies, const Colliders& colliders, bool simulated) {
    for (const auto& b : bodies)
        if (RigidBody* body = b.Get()) body->isKinematic = !simulated;
    for (const auto& c : colliders)
        if (Collider* col = c.Get()) col->SetEnabled(simulated);
}

void Ragdoll::DisableConstantForce(const Transform& root) {
    if (auto* force = root.gameObject().GetComponent<ConstantForce>()) force->SetEnabled(false);
}

}  // namespace engine
