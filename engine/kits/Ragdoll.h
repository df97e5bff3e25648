// Ragdoll: the rigid bodies and colliders under a root bone, switched together between
// kinematic (animated, bones follow their transforms, colliders off) and simulated (bones fall
// under physics, colliders on).
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

class Ragdoll {
public:
    using Bodies = std::vector<Ref<RigidBody>>;
    using Colliders = std::vector<Ref<Collider>>;

    // Every rigid body and collider on `root` and its active descendants, in hierarchy order.
    static void Gather(const Transform& root, Bodies& bodies, Colliders& colliders);
    // Simulated: bodies dynamic and colliders enabled; otherwise bodies kinematic and colliders
    // disabled. Parts destroyed meanwhile are skipped.
    static void SetSimulated(const Bodies& bodies, const Colliders& colliders, bool simulated);
    // A constant force on the root bone would push the ragdoll while it is animated.
    static void DisableConstantForce(const Transform& root);
};

}  // namespace engine
