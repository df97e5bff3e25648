/*
 * Assembles the folding model of one character and the controller that plays it.
 * BuildTransformationModel loads the asset, takes a controller from TransformationController,
 * splits the meshes between two renderers and hangs two camera poses under the root.
 * TransformationController hands out shared controllers, making each with Build the first time it
 * is asked for.
 */
#include "content/TransformationModel.h"

#include <map>
#include <mutex>
#include <string>

#include "content/BodyModels.h"
#include "content/HeroRobot.h"
#include "content/StandOnGround.h"
#include "engine/assets/ModelLibrary.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;

namespace {

// Both position and lookAt are in the parent's space, so the pose keeps its framing as the parent
// moves and turns. The two must differ, since their difference is the view direction.
SceneObject* PoseAt(Scene& scene, const std::string& name, Transform& parent, Vec3 position, Vec3 lookAt) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetLocalPosition(position);
    o->transform().SetLocalRotation(Quat::LookRotation(lookAt - position));
    return o;
}

// The states get their lengths from TransformationTiming: (0.5 + 2.0) * 0.7 = 1.75 to the car and
// (0.5 + 1.8) * 0.7 = 1.61 back. A null model leaves both states without clips but with the same
// lengths.
std::shared_ptr<const AnimatorController> Build(const ModelAsset* model) {
    using T = TransformationTiming;
    auto c = std::make_shared<AnimatorController>("Transformation");
    c->AddBool("Transform").AddBool("Robot");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true);
    AnimatorState& toCar = base.AddState("RobotToCar", T::kToCarClip, false);
    AnimatorState& toRobot = base.AddState("CarToRobot", T::kToRobotClip, false);
    if (model) {
        toCar.SetClip(model->FindClip("RobotToCar"));
        toRobot.SetClip(model->FindClip("CarToRobot"));
    }
    base.AddAnyStateTransition("RobotToCar", 0.0f).When(ConditionMode::If, "Transform");
    base.AddAnyStateTransition("CarToRobot", 0.0f).When(ConditionMode::If, "Robot");
    return c;
}

}  // namespace

std::shared_ptr<const AnimatorController> TransformationController(const ModelAssetRef& model) {
    // Models without clips have nothing of their own to bind, so they all share one controller.
    if (!model || model->clips.empty()) {
        static const std::shared_ptr<const AnimatorController> plain = Build(nullptr);
        return plain;
    }
    static std::mutex lock;
    static std::map<const ModelAsset*, std::shared_ptr<const AnimatorController>> built;
    // Held through both the lookup and the build, so two threads asking for the same model cannot
    // build it twice or change the map together.
    std::lock_guard<std::mutex> hold(lock);
    auto& c = built[model.get()];
    if (!c) c = Build(model.get());
    return c;
}

TransformationModel BuildTransformationModel(Scene& scene, int character) {
    TransformationModel out;
    SceneObject* root = scene.CreateObject("TransformationModel");
    Transform& t = root->transform();
    const ModelAssetRef model = ModelLibrary::Load(TransformationModelPath(character));
    Animator& anim = root->AddComponent<Animator>();
    anim.controller = TransformationController(model);
    anim.skeleton = model->skeleton;
    // Placed where the car stood, the model stands on the street under it.
    StandOnGround& ground = root->AddComponent<StandOnGround>();
    ground.mask = game::contract::kSolidMask;  // what the hero stands on

    // One renderer for the robot's meshes and one for the car's, so each wears its own paint.
    std::vector<std::string> robotMeshes, carMeshes;
    // Finding the prefix at position 0 means the name starts with it; a name that has it further
    // in counts as the robot's.
    for (const ModelMesh& m : model->meshes)
        (m.name.rfind(models::kCarMeshPrefix, 0) == 0 ? carMeshes : robotMeshes).push_back(m.name);
    auto part = [&](const char* name, std::vector<std::string> meshes) {
        SceneObject* o = scene.CreateObject(name, &t);
        SkinnedMeshRenderer& r = o->AddComponent<SkinnedMeshRenderer>();
        r.meshes = std::move(meshes);
        r.SetModel(model);
        return &r;
    };
    out.robotBody = part("RobotBody", robotMeshes);
    // A stand-in has no car meshes: its one box is the robot's.
    if (!carMeshes.empty()) out.carPanels.push_back(part("CarBody", carMeshes));

    // The cinematic's camera poses: behind the hero, higher and farther for the car.
    out.thirdPersonCameraPosition = PoseAt(scene, "ThirdPersonCameraPosition", t, {2.2f, 2.4f, -5.2f}, {0, 0.9f, 0});
    out.carCameraPosition = PoseAt(scene, "CarCameraPosition", t, {-2.4f, 2.6f, -6.2f}, {0, 0.8f, 0});

    // Hidden only once complete; activating the root later runs StandOnGround at the place it has
    // by then.
    root->SetActive(false);
    out.root = root;
    out.animator = &anim;
    return out;
}

}  // namespace content
