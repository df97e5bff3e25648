// GltfLoader: reads a glTF 2.0 file (.gltf with its buffers, or .glb) into a ModelAsset through
// tinygltf. glTF is right-handed with the asset's right along -X; the engine is left-handed with
// +X right, so X is mirrored on the way in (positions, normals, node poses, keys, bind
// matrices). Textures are not read: materials keep their base and emissive colours.
//
// Buffers are read only from data URIs or files inside the model's own folder. Damaged or
// unsupported content fails the whole load with one sentence naming the problem.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/ModelAsset.h"

namespace engine {

struct GltfResult {
    std::shared_ptr<ModelAsset> model;  // null on failure
    std::string error;                  // one sentence when `model` is null
};

class GltfLoader {
public:
    // Files larger than this are refused before parsing.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    // Joints one skinned mesh may use (the vertex shader's matrix array).
    static constexpr int kMaxJoints = 64;

    static GltfResult LoadFile(const std::string& path);
    // `baseDir` is where relative buffer URIs are looked for ("" allows data URIs only).
    static GltfResult LoadMemory(const std::string& bytes, const std::string& baseDir, const std::string& name);
};

}  // namespace engine
