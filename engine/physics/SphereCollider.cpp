/*
 * Builds a Bullet sphere from the scaled radius and sums up center and radius in a signature.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletConvert.h"

namespace engine {

using namespace physics_detail;

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale, Vec3& centerOut) const {
    // Absolute values handle mirrored axes: scale (-3, 1, 2) with radius 0.5 gives 1.5.
    float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    centerOut = Scale(center, scale);
    return std::make_unique<btSphereShape>(std::max(radius * s, 1e-4f));
}

uint64_t SphereCollider::ShapeSignature() const { return SignatureBuilder().Add(center).Add(radius).Get(); }

}  // namespace engine
