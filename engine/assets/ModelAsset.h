// ModelAsset: a body loaded from a glTF 2.0 file: its node hierarchy as a skeleton (every node
// is a bone, so clips move limbs, wheels and panels alike), its meshes (skinned by joint weights,
// or rigid parts that ride on one bone), its materials and its clips.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Skeleton.h"
#include "engine/core/Math.h"

namespace engine {

struct ModelMaterial {
    std::string name;
    Color baseColor = Color::White();
    bool emissive = false;
};

// One triangle list in one material.
struct ModelMesh {
    std::string name;
    uint64_t id = 0;  // unique per process: the renderer's key for the uploaded buffers
    // x y z, nx ny nz per vertex.
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
    int material = -1;
    // Skinned: four joints and weights per vertex; joint j moves with bone jointBones[j], from
    // the mesh's bind pose by inverseBinds[j].
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    std::vector<int> jointBones;
    std::vector<Mat4> inverseBinds;
    // Rigid: drawn with bone `bone`'s matrix.
    int bone = -1;

    bool skinned() const { return !jointBones.empty(); }
    size_t vertexCount() const { return positions.size() / 3; }
};

class ModelAsset {
public:
    // The file it came from.
    std::string path;
    std::shared_ptr<Skeleton> skeleton = std::make_shared<Skeleton>();
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<AnimationClipRef> clips;
    // Set on the stand-in drawn in place of a file that could not be read.
    bool standIn = false;

    // The clip of that name, or null.
    AnimationClipRef FindClip(std::string_view name) const;
    // Index of the material of that name, or -1.
    int FindMaterial(std::string_view name) const;

    // A new unique mesh id.
    static uint64_t NextMeshId();
    // A box body 0.6 × 1.8 × 0.4 standing on the origin, in a loud pink, with one bone "Root".
    static std::shared_ptr<ModelAsset> StandIn(std::string path);
};
using ModelAssetRef = std::shared_ptr<const ModelAsset>;

// Vertex normals of a triangle list: the area-weighted average of the faces around each vertex.
std::vector<float> ComputeNormals(const std::vector<float>& positions, const std::vector<uint32_t>& indices);

}  // namespace engine
