#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletConvert.h"

namespace engine {

using namespace physics_detail;

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale, Vec3& centerOut) const {
    Vec3 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
              std::fabs(size.z * scale.z) * 0.5f};
    half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet keeps the margin inside the box; thin boxes need a thinner margin to stay exact.
    float smallest = std::min({half.x, half.y, half.z});
    shape->setMargin(std::min(0.04f, smallest * 0.5f));
    centerOut = Scale(center, scale);
    return shape;
}

uint64_t BoxCollider::ShapeSignature() const { return SignatureBuilder().Add(center).Add(size).Get(); }

}  // namespace engine
