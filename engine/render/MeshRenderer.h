// MeshRenderer: draws one built-in mesh (see Primitive.h) with the object's transform.
#pragma once

#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    PrimitiveType mesh = PrimitiveType::Box;
    // Offset of the mesh's centre in the object's local space.
    Vec3 center{0.0f, 0.0f, 0.0f};
    // Extra scale of the mesh on top of the transform's.
    Vec3 size{1.0f, 1.0f, 1.0f};
};

}  // namespace engine
