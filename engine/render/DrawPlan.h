// DrawPlan: how a RenderFrame is submitted, worked out on the CPU: the meshes as instance records
// in batches of one mesh each (one draw call per batch), the unlit strip (lines and billboard
// particles) and the UI strip. The OpenGL device draws a plan; the recording device counts it, so
// what the benchmarks count is what the GPU is sent.
//
// Batches: every opaque instance of a mesh (built-in or a model's; cube particles among the
// boxes) in one batch per mesh, in the frame's order; then the transparent instances far to
// near, a batch per run of one mesh. Instances carry their material values and, when skinned,
// where their joint matrices start, so renderers with different materials and poses share a
// batch. Meshes with textures of their own would add the texture to the batch key.
//
// Shadows: an opaque batch's instances are ordered casters out of view, casters in view, then
// those in view that cast none (emissive ones, bodies that opt out); the shadow map is drawn
// from the first range and the view from the second, each one call.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

// One instance as the mesh shader reads it (per-instance vertex attributes).
struct InstanceRecord {
    float model[16];        // column-major
    float normal[9];        // column-major
    float color[4];
    float patternColor[4];
    float texture[4];       // scale u, v; offset u, v
    float flags[4];         // pattern, emissive, first joint (-1: not skinned), unused
};

// Grows a vector without zeroing what it adds: the plan writes every instance record it sizes for,
// and zeroing thousands of them first was a second pass over the whole buffer each frame.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() noexcept = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct DrawBatch {
    PrimitiveType mesh = PrimitiveType::Box;
    const ModelMesh* custom = nullptr;  // a model's mesh instead of the built-in one
    uint32_t first = 0;  // the view's instances, into DrawPlan::instances
    uint32_t count = 0;
    uint32_t shadowFirst = 0;  // the shadow map's
    uint32_t shadowCount = 0;
    bool transparent = false;
};

struct UnlitVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v, round;
};

struct UIVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
    float kind, shape, method, origin;
    float fill, w, h;
};

class DrawPlan {
public:
    // Whether the shadow map is drawn, and from where.
    bool shadows = false;
    Mat4 shadowViewProjection;
    float shadowTexelMetres = 0.0f;

    // Off: every instance is its own batch (a call per mesh drawn, as before instancing), in the
    // same order; only to check that batching changes no pixel.
    bool batching = true;

    bool sky = false;  // the sky gradient is drawn first
    std::vector<InstanceRecord, UninitialisedAllocator<InstanceRecord>> instances;
    std::vector<DrawBatch> batches;
    std::vector<UnlitVertex> unlit;  // triangles
    std::vector<UIVertex> ui;        // triangles

    // Rebuilds the plan for `frame`, keeping the vectors' storage.
    void Build(const RenderFrame& frame);
    // Draw calls the plan takes: the shadow map's batches, the sky, the view's batches, the
    // unlit strip and the UI strip.
    int drawCalls() const;
    int shadowDrawCalls() const;

private:
    void BuildMeshes(const RenderFrame& f);
    void BuildUnlit(const RenderFrame& f);
    void BuildUI(const RenderFrame& f);

    std::vector<const MeshDraw*> transparent_;
    std::vector<MeshDraw> cubes_;  // cube particles as emissive boxes
    // Per opaque bucket (a mesh): its key, and counts of the three ranges, then where each goes.
    struct Bucket {
        PrimitiveType mesh;
        const ModelMesh* custom;
        uint32_t n[3];
        uint32_t at[3];
    };
    std::vector<Bucket> buckets_;
    std::vector<uint32_t> bucketOf_;  // per opaque draw of the frame, then per cube
    std::unordered_map<const ModelMesh*, uint32_t> customBucket_;  // a model mesh's bucket this frame
};

}  // namespace engine
