// SkinnedMeshRenderer: draws an animated body. With a model (a glTF file through the
// ModelLibrary) it draws the model's meshes posed by the Animator on its object or the nearest
// parent that has one (skinned meshes by their joints, rigid parts on their bones; the rest pose
// without an animator). The renderer's material, when set, paints the model's material named
// "Body" (the characters are re-skinned this way); other materials keep the file's colours.
// Without a model it draws `parts`, primitives in the object's local space in its material,
// or a capsule when there are none.
#pragma once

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
};

}  // namespace engine
