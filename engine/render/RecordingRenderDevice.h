// RecordingRenderDevice: draws nothing, but works out each frame's submission exactly as the
// OpenGL device does (a DrawPlan) and records the calls that device would make. Benchmarks time
// the CPU side of a rendered frame with it; tests count draw calls with it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawPlan.h"
#include "engine/render/RenderDevice.h"

namespace engine {

class RecordingRenderDevice : public RenderDevice {
public:
    struct Call {
        enum class Kind { Shadow, Sky, Mesh, Unlit, UI };
        Kind kind = Kind::Mesh;
        PrimitiveType mesh = PrimitiveType::Box;  // Shadow and Mesh calls of built-in meshes
        uint32_t instances = 1;
        uint64_t triangles = 0;
        bool transparent = false;
    };
    struct Totals {
        int drawCalls = 0;
        uint64_t triangles = 0;
        uint64_t instances = 0;
        uint64_t uploadedBytes = 0;  // instance, joint, unlit and UI buffers sent this frame
    };

    const char* name() const override { return "recording"; }
    void Draw(const RenderFrame& frame) override;

    // The last frame's calls, in submission order, and their totals.
    const std::vector<Call>& calls() const { return calls_; }
    const Totals& totals() const { return totals_; }
    const DrawPlan& plan() const { return plan_; }
    uint64_t framesDrawn() const { return frames_; }

    // Triangles of one instance of a built-in mesh (a model's mesh has its own count).
    static uint64_t TrianglesOf(PrimitiveType mesh);

private:
    DrawPlan plan_;
    std::vector<Call> calls_;
    Totals totals_;
    uint64_t frames_ = 0;
};

}  // namespace engine
