// SkinnedMeshRenderer: stand-in for an animated body (robot, car body inside a cinematic, enemy).
// It draws a set of primitive parts in the object's local space, all in the one material game
// code assigns; with no parts it draws a capsule standing on the object's origin. The body is
// culled as one: its bounds hold every part.
#pragma once

#include <vector>

#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"

namespace engine {

struct MeshPart {
    PrimitiveType mesh = PrimitiveType::Box;
    Vec3 center{0.0f, 0.0f, 0.0f};      // local space of the renderer's object
    Vec3 size{1.0f, 1.0f, 1.0f};
    Vec3 eulerAngles{0.0f, 0.0f, 0.0f};  // degrees

    bool operator==(const MeshPart&) const = default;
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::vector<MeshPart> parts;

    // Height of the capsule drawn when `parts` is empty.
    static constexpr float kDefaultHeight = 1.8f;
    // A blocky humanoid `height` tall standing on the origin, facing +Z.
    static std::vector<MeshPart> Humanoid(float height = kDefaultHeight);
    // A car body `length` long along +Z, on the origin.
    static std::vector<MeshPart> Car(float length = 4.0f);

    bool WorldBounds(Bounds& out) override;
    void Collect(RenderFrame& frame) override;

private:
    void RefreshLocal();

    // Local matrices and bounds of the parts as of `shapedFrom_`; world draws as of the
    // transform version.
    std::vector<MeshPart> shapedFrom_;
    bool shaped_ = false;
    std::vector<Mat4> partLocal_;
    std::vector<PrimitiveType> partMesh_;
    Bounds localBounds_;
    uint32_t cachedVersion_ = 0xffffffffu;
    std::vector<MeshDraw> draws_;  // materials filled in when collected
    bool drawsFresh_ = false;
    Bounds bounds_;
};

}  // namespace engine
