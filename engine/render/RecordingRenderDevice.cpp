/*
 * Turns a frame into the list of draw calls a GPU device would submit, without drawing. Draw
 * rebuilds the plan, derives the calls from its batches and vertex lists, then sums them, so calls
 * and totals describe the latest frame while frames_ keeps counting.
 */
#include "engine/render/RecordingRenderDevice.h"

#include <array>

#include "engine/assets/ModelAsset.h"
#include "engine/render/PrimitiveMeshes.h"

namespace engine {

uint64_t RecordingRenderDevice::TrianglesOf(PrimitiveType mesh) {
    // Filled once, on first use, by building each mesh: the box's 36 indices give 12 triangles.
    static const std::array<uint64_t, kPrimitiveTypeCount> counts = [] {
        std::array<uint64_t, kPrimitiveTypeCount> c{};
        for (int t = 0; t < kPrimitiveTypeCount; ++t)
            c[static_cast<size_t>(t)] = BuildPrimitiveMesh(static_cast<PrimitiveType>(t)).indices.size() / 3;
        return c;
    }();
    return counts[static_cast<size_t>(mesh)];
}

void RecordingRenderDevice::Draw(const RenderFrame& frame) {
    ++frames_;
    plan_.Build(frame);
    calls_.clear();
    totals_ = {};
    // The same order and the same calls as GLRenderDevice::Draw: the shadow map, the sky, the
    // view's batches, the unlit strip, the UI.
    auto triangles = [](const DrawBatch& b) {
        return b.custom ? b.custom->indices.size() / 3 : TrianglesOf(b.mesh);
    };
    // Shadow and view counts are separate, so a batch may give two calls, or only a shadow one.
    if (plan_.shadows)
        for (const DrawBatch& b : plan_.batches)
            if (b.shadowCount > 0)
                calls_.push_back({Call::Kind::Shadow, b.mesh, b.shadowCount, triangles(b) * b.shadowCount, false});
    if (plan_.sky) calls_.push_back({Call::Kind::Sky, PrimitiveType::Box, 1, 1, false});
    for (const DrawBatch& b : plan_.batches)
        if (b.count > 0) calls_.push_back({Call::Kind::Mesh, b.mesh, b.count, triangles(b) * b.count, b.transparent});
    // Unlit and UI vertices carry no indices; three in a row make a triangle.
    if (!plan_.unlit.empty()) calls_.push_back({Call::Kind::Unlit, PrimitiveType::Box, 1, plan_.unlit.size() / 3, false});
    if (!plan_.ui.empty()) calls_.push_back({Call::Kind::UI, PrimitiveType::Box, 1, plan_.ui.size() / 3, false});
    for (const Call& c : calls_) {
        ++totals_.drawCalls;
        totals_.triangles += c.triangles;
        totals_.instances += c.instances;
    }
    totals_.uploadedBytes = plan_.instances.size() * sizeof(InstanceRecord) + frame.joints.size() * sizeof(Mat4) +
                            plan_.unlit.size() * sizeof(UnlitVertex) + plan_.ui.size() * sizeof(UIVertex);
}

}  // namespace engine
