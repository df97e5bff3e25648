/*
 * Maps a character number to its model files and hangs a skinned body under an object. The robot
 * and transformation paths share one name table, so a number picks the same robot in both folders.
 */
#include "content/BodyModels.h"

#include <algorithm>

#include "engine/assets/ModelLibrary.h"
#include "engine/scene/Scene.h"

namespace content {

using namespace engine;

namespace {
const char* RobotName(int character) {
    static const char* const kRobots[kRobotModelCount] = {"Striker", "Bulldozer", "Phantom", "Titan"};
    // Clamping keeps a bad number inside the table: -1 gives the first robot, one too high the
    // last.
    return kRobots[std::clamp(character, 0, kRobotModelCount - 1)];
}
}  // namespace

std::string RobotModelPath(int character) { return std::string("models/robots/") + RobotName(character) + ".gltf"; }

std::string TransformationModelPath(int character) {
    return std::string("models/transformation/") + RobotName(character) + ".gltf";
}

SkinnedMeshRenderer& AddBody(SceneObject& owner, const std::string& path) {
    SceneObject* body = owner.scene().CreateObject("Body", &owner.transform());
    // The body takes its owner's layer at this moment; a later change to the owner's layer must be
    // repeated on it.
    body->SetLayer(owner.layer());
    SkinnedMeshRenderer& r = body->AddComponent<SkinnedMeshRenderer>();
    r.SetModel(ModelLibrary::Load(path));
    return r;
}

AnimationClipRef ClipOf(const ModelAsset& model, const char* name) { return model.FindClip(name); }

}  // namespace content
