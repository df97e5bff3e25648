/*
 * Turns a triangle mesh into a Bullet shape in two layers: a BVH over the unscaled triangles,
 * cached in the collider, and a thin scaled wrapper made on each call. A change of scale therefore
 * costs only a new wrapper, while another mesh object rebuilds the tree. The wrapper shares
 * ownership of the tree, so a shape still in use outlives a replaced cache.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "engine/physics/BulletConvert.h"

namespace engine {

using namespace physics_detail;

namespace {
// The triangle array and its BVH shape, shared by every scale of one mesh.
struct BulletMesh {
    const CollisionMesh* source = nullptr;
    // Bullet keeps raw pointers down this chain, so the order of the members matters: shape is
    // destroyed before array, and array before the vectors it reads.
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// Owns a scaled view of the shared mesh and keeps the mesh alive.
class ScaledMeshShape : public btScaledBvhTriangleMeshShape {
public:
    // The base is built before mesh_, so mesh is still set when its shape is read.
    ScaledMeshShape(std::shared_ptr<BulletMesh> mesh, const btVector3& scale)
        : btScaledBvhTriangleMeshShape(mesh->shape.get(), scale), mesh_(std::move(mesh)) {}

private:
    std::shared_ptr<BulletMesh> mesh_;
};
}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vec3& scale, Vec3& centerOut) const {
    centerOut = Vec3::Zero();
    if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) return nullptr;
    auto built = std::static_pointer_cast<BulletMesh>(bulletMesh_);
    if (!built || built->source != mesh.get()) {
        built = std::make_shared<BulletMesh>();
        built->source = mesh.get();
        built->vertices.reserve(mesh->vertices.size());
        for (const Vec3& v : mesh->vertices) built->vertices.push_back(ToBt(v));
        // Whole triangles only: 7 indices give 2 triangles and the seventh is dropped.
        size_t triangles = mesh->indices.size() / 3;
        for (size_t i = 0; i < triangles * 3; ++i) {
            uint32_t idx = mesh->indices[i];
            // An index past the vertices becomes 0, which keeps Bullet from reading outside the
            // array.
            built->indices.push_back(idx < mesh->vertices.size() ? static_cast<int>(idx) : 0);
        }
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(triangles);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(built->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(built->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(built->vertices.data());
        part.m_vertexStride = sizeof(btVector3);
        built->array = std::make_unique<btTriangleIndexVertexArray>();
        built->array->addIndexedMesh(part, PHY_INTEGER);
        built->shape = std::make_unique<btBvhTriangleMeshShape>(built->array.get(), true);
        bulletMesh_ = built;
    }
    return std::make_unique<ScaledMeshShape>(built, ToBt(scale));
}

uint64_t MeshCollider::ShapeSignature() const {
    // A new mesh object is a new shape.
    return SignatureBuilder().Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(mesh.get()))).Get();
}

}  // namespace engine
