// MeshCollider: a static triangle mesh (terrain, ramps, odd-shaped props). It collides only as a
// static collider or on a kinematic body; on a simulated body it is skipped with one warning.
// Triangles are wound either way; vertices are in the object's local frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// Triangle soup shared by every collider that uses it.
struct CollisionMesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

class MeshCollider : public Collider {
public:
    std::shared_ptr<const CollisionMesh> mesh;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& centerOut) const override;
    uint64_t ShapeSignature() const override;

private:
    mutable std::shared_ptr<void> bulletMesh_;  // triangle array kept alive for the shape
};

}  // namespace engine
