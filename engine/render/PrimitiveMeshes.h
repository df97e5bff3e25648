// Vertex data of the built-in meshes (see Primitive.h for their sizes): positions, normals and
// texture coordinates, with triangle indices. Shared by the OpenGL device and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Primitive.h"

namespace engine {

struct MeshData {
    // x y z, nx ny nz, u v per vertex.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    size_t vertexCount() const { return vertices.size() / 8; }
};

MeshData BuildPrimitiveMesh(PrimitiveType type);
// The box around a built-in mesh at scale 1, centred on its origin.
Bounds PrimitiveBounds(PrimitiveType type);

}  // namespace engine
