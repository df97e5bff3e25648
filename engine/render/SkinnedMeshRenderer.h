// SkinnedMeshRenderer: draws an animated body. With a model (a glTF file through the
// ModelLibrary) it draws the model's meshes posed by the Animator on its object or the nearest
// parent that has one (skinned meshes by their joints, rigid parts on their bones; the rest pose
// without an animator). The renderer's material, when set, paints the model's material named
// "Body" (the characters are re-skinned this way); other materials keep the file's colours.
// Several renderers may draw parts of one model (`meshes`), each in its own material, all
// posed by the same animator.
// Without a model it draws `parts`, primitives in the object's local space in its material,
// or a capsule when there are none. The body is culled as one: its bounds hold every mesh in
// its current pose. A model's body is posed for drawing at a rate by its size on screen (every
// frame when near, every second or fourth frame when small), and between poses drawn in its
// last pose where its object is now: a far crowd costs a fraction of its posing.
#pragma once

#include <memory>
#include <string>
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
    // Names of the model's meshes this renderer draws; empty: all of them.
    std::vector<std::string> meshes;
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

    // The radius of the body's reach on screen, in pixels, from which it is posed every frame;
    // from the second every second frame; smaller, every fourth. (A brawler reaches about 3.6 m:
    // at 1280 x 720 under a 60-degree view it is posed every frame within some 23 m, every
    // second frame to some 70 m.)
    static constexpr float kFullRatePixels = 96.0f;
    static constexpr float kHalfRatePixels = 32.0f;

    bool WorldBounds(Bounds& out) override;
    void Collect(RenderFrame& frame) override;
    bool CastsShadows() const override { return castShadows; }

private:
    // PoseSource as last found, and the hierarchy it was found in (SceneObject::familyLinksVersion).
    mutable Animator* poseSource_ = nullptr;
    mutable uint32_t poseSourceFor_ = 0;
    mutable bool poseSourceKnown_ = false;
    void RefreshLocal();
    // The bones' matrices: the animator's, or the rest pose without one.
    const std::vector<Mat4>& PoseNow(Animator* anim);
    // The model's reach, bind kind and skins, looked up again when the model changes.
    void MeasureModel();
    bool ModelBounds(Bounds& out);
    void CollectModel(RenderFrame& frame);
    // Frames between poses for the body's size in `frame`'s view (1, 2 or 4).
    int PoseInterval(const RenderFrame& frame) const;
    bool PoseDue(const RenderFrame& frame, const Animator* anim) const;
    // Takes the pose now: the bones' matrices and the drawn skins' joint matrices.
    void Repose(Animator* anim);

    // How far the model reaches from its origin in any pose (ModelBounds), made once per model.
    std::weak_ptr<const ModelAsset> boundsOf_;
    float reach_ = 0.0f;
    bool affineBinds_ = false;
    std::vector<int> skinOf_;             // per mesh, the first mesh of its skin
    std::vector<std::string> filterFor_;  // the `meshes` that `drawn_` was made for
    std::vector<bool> drawn_;             // per mesh of the model
    std::vector<Mat4> rest_;
    Mat4 space_;                          // the frame the model stands in, this frame
    // The last pose taken: when, from which animator (null: the rest pose), its bones' matrices
    // and its joint matrices (per skin, where they start in `joints_`).
    bool posed_ = false;
    const Animator* posedBy_ = nullptr;
    uint64_t posedAt_ = 0;
    std::vector<Mat4> bones_;
    std::vector<Mat4> joints_;
    std::vector<int32_t> jointsOf_;
    // Where this body's turn falls among bodies posed every few frames.
    uint32_t phase_ = NextPhase();
    static uint32_t NextPhase() {
        static uint32_t next = 0;
        return next++;
    }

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
