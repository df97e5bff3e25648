// BoxCollider: a box of `size` around `center`, both in the object's local frame.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& centerOut) const override;
    uint64_t ShapeSignature() const override;
};

}  // namespace engine
