#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletConvert.h"

namespace engine {

using namespace physics_detail;

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale, Vec3& centerOut) const {
    int axis = std::clamp(direction, 0, 2);
    Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // The radius scales with the larger of the two other axes, the length with its own axis.
    float radial = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = std::max(radius * radial, 1e-4f);
    float h = std::max(height * s[axis], 2.0f * r);
    float cylinder = h - 2.0f * r;  // Bullet takes the length between the cap centres
    centerOut = Scale(center, scale);
    switch (axis) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default: return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

uint64_t CapsuleCollider::ShapeSignature() const {
    return SignatureBuilder().Add(center).Add(radius).Add(height).Add(static_cast<uint64_t>(direction)).Get();
}

}  // namespace engine
