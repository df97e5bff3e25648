// CapsuleCollider: a capsule around `center` along one local axis. `height` is the full length
// including both caps (never less than 2 × radius). Height and centre may change at run time
// (a crouch halves them); the body keeps its velocity through the change.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    // Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    enum Direction : int { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = kAxisY;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& centerOut) const override;
    uint64_t ShapeSignature() const override;
};

}  // namespace engine
