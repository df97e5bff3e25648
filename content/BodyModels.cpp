#include "content/BodyModels.h"

#include <algorithm>

#include "engine/assets/ModelLibrary.h"
#include "engine/scene/Scene.h"

namespace content {

using namespace engine;

std::string RobotModelPath(int character) {
    static const char* const kRobots[kRobotModelCount] = {"Striker", "Bulldozer", "Phantom", "Titan"};
    return std::string("models/robots/") + kRobots[std::clamp(character, 0, kRobotModelCount - 1)] + ".gltf";
}

SkinnedMeshRenderer& AddBody(SceneObject& owner, const std::string& path) {
    SceneObject* body = owner.scene().CreateObject("Body", &owner.transform());
    body->SetLayer(owner.layer());
    SkinnedMeshRenderer& r = body->AddComponent<SkinnedMeshRenderer>();
    r.SetModel(ModelLibrary::Load(path));
    return r;
}

AnimationClipRef ClipOf(const ModelAsset& model, const char* name) { return model.FindClip(name); }

}  // namespace content
