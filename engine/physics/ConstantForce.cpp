/*
 * Keeps the component in the PhysicsWorld's force list while it is enabled; the world reads its
 * fields at each step.
 */
#include "engine/physics/ConstantForce.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void ConstantForce::OnEnable() { gameObject().scene().GetSystem<PhysicsWorld>().AddConstantForce(this); }

void ConstantForce::OnDisable() {
    if (PhysicsWorld* w = gameObject().scene().FindSystem<PhysicsWorld>()) w->RemoveConstantForce(this);
}

}  // namespace engine
