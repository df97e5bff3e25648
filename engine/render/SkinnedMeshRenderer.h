// SkinnedMeshRenderer: draws an animated body. With a model (a glTF file through the
// ModelLibrary) it draws the model's meshes posed by the Animator on its object or the nearest
// parent that has one (skinned meshes by their joints, rigid parts on their bones; the rest pose
// without an animator). The renderer's material, when set, paints the model's material named
// "Body" (the characters are re-skinned this way); other materials keep the file's colours.
// Without a model it draws `parts`, primitives in the object's local space in its material,
// or a capsule when there are none. The body is culled as one: its bounds hold every mesh in
// its current pose.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/ModelAsset.h"
#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"

namespace engine {

class Animator;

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
    ModelAssetRef model;
    // Casts a shadow in the light's shadow map.
    bool castShadows = true;

    // Sets the model and gives the animator on this object or a parent its skeleton.
    void SetModel(ModelAssetRef m);
    // The animator posing this body, or null.
    Animator* PoseSource() const;

    // Height of the capsule drawn when `parts` is empty.
    static constexpr float kDefaultHeight = 1.8f;
    // A blocky humanoid `height` tall standing on the origin, facing +Z.
    static std::vector<MeshPart> Humanoid(float height = kDefaultHeight);
    // A car body `length` long along +Z, on the origin.
    static std::vector<MeshPart> Car(float length = 4.0f);

    bool WorldBounds(Bounds& out) override;
    void Collect(RenderFrame& frame) override;
    bool CastsShadows() const override { return castShadows; }

private:
    void RefreshLocal();
    // The model's pose now: the bones' matrices (from the animator, or the rest pose), and the
    // frame the model stands in.
    const std::vector<Mat4>& PoseNow(Mat4& space);
    bool ModelBounds(Bounds& out);
    void CollectModel(RenderFrame& frame);

    // How far the model reaches from its origin in any pose (ModelBounds), made once per model.
    std::weak_ptr<const ModelAsset> boundsOf_;
    float reach_ = 0.0f;
    bool affineBinds_ = false;
    std::vector<Mat4> rest_;
    Mat4 space_;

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
