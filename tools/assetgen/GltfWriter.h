// GltfWriter: writes a body built in the engine's terms (a skeleton, meshes, clips; left-handed,
// +X right) as a glTF 2.0 file with its buffer embedded, mirroring X into glTF's frame.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/ModelAsset.h"

namespace assetgen {

// A body to write. Skinned meshes are in the skeleton's rest (bind) pose; rigid meshes are in
// their bone's frame.
struct Body {
    std::string name;
    engine::Skeleton skeleton;
    std::vector<engine::ModelMaterial> materials;
    std::vector<engine::ModelMesh> meshes;
    std::vector<engine::AnimationClip> clips;
};

// The glTF text of the body.
std::string WriteGltf(const Body& body);

}  // namespace assetgen
