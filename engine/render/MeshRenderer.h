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

    bool WorldBounds(Bounds& out) override;
    void Collect(RenderFrame& frame) override;

private:
    // World data as of the transform version and fields it was made from. Static scenery makes
    // it once: its draw is baked.
    uint32_t cachedVersion_ = 0xffffffffu;
    PrimitiveType cachedMesh_ = PrimitiveType::Box;
    Vec3 cachedCenter_, cachedSize_;
    Mat4 model_;
    NormalMatrix normal_;
    bool normalFresh_ = false;
    Bounds bounds_;
};

}  // namespace engine
