// SphereCollider: a sphere of `radius` around `center` (local frame; the radius scales with the
// largest axis of the object's scale).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& centerOut) const override;
    uint64_t ShapeSignature() const override;
};

}  // namespace engine
