#include "content/TransformationModel.h"

#include <string>

#include "content/CarForm.h"
#include "engine/kits/MorphModel.h"

namespace content {

using namespace engine;

namespace {

// Robot shape (A) and car shape (B) of one part, in the model's frame.
struct PanelPlan {
    const char* name;
    PrimitiveType mesh;
    Vec3 size;
    Vec3 robotPosition, carPosition;
    Vec3 robotEuler, carEuler;
    float robotScale;
    float start, end;  // share of the clip over which it moves
};

SceneObject* PoseAt(Scene& scene, const std::string& name, Transform& parent, Vec3 position, Vec3 lookAt) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetLocalPosition(position);
    o->transform().SetLocalRotation(Quat::LookRotation(lookAt - position));
    return o;
}

}  // namespace

TransformationModel BuildTransformationModel(Scene& scene) {
    using S = CarShape;
    using T = TransformationTiming;
    TransformationModel out;
    SceneObject* root = scene.CreateObject("TransformationModel");
    Transform& t = root->transform();
    Animator& anim = root->AddComponent<Animator>();
    anim.controller = MorphModel::MakeController("Transformation", "Transform", "Robot", "RobotToCar", T::kToCarClip,
                                                 "CarToRobot", T::kToRobotClip);
    MorphModel& morph = root->AddComponent<MorphModel>();
    morph.toBState = "RobotToCar";
    morph.toAState = "CarToRobot";

    // The robot folds down into the chassis over the first part of the clip.
    SceneObject* body = scene.CreateObject("RobotBody", &t);
    SkinnedMeshRenderer& robot = body->AddComponent<SkinnedMeshRenderer>();
    robot.parts = SkinnedMeshRenderer::Humanoid();
    morph.parts.push_back({&body->transform(), {}, {0, 0.25f, 0}, {}, {}, {1, 1, 1}, {0.9f, 0.2f, 1.1f}, 0.0f, 0.65f});

    // Panels start as the robot's armour and slide out to the car's body; wheels come off the
    // hands and feet last.
    const float wz = S::kAxleZ, wx = S::kHalfTrack, wy = S::kWheelRadius;
    const PanelPlan panels[] = {
        {"Hood", PrimitiveType::Box, {S::kWidth, 0.5f, 1.5f}, {0, 1.25f, 0.18f}, {0, 0.45f, 1.3f}, {80, 0, 0}, {}, 0.45f, 0.1f, 0.8f},
        {"Trunk", PrimitiveType::Box, {S::kWidth, 0.5f, 1.2f}, {0, 1.05f, -0.2f}, {0, 0.45f, -1.5f}, {-80, 0, 0}, {}, 0.45f, 0.15f, 0.85f},
        {"Doors", PrimitiveType::Box, {S::kWidth, 0.55f, 1.4f}, {0, 0.55f, 0}, {0, 0.42f, 0}, {0, 0, 0}, {}, 0.4f, 0.2f, 0.75f},
        {"Roof", PrimitiveType::Box, {S::kWidth * 0.86f, 0.45f, 2.0f}, {0, 1.62f, 0}, {0, 0.95f, -0.25f}, {0, 90, 0}, {}, 0.2f, 0.3f, 1.0f},
    };
    for (const PanelPlan& p : panels) {
        SceneObject* o = scene.CreateObject(p.name, &t);
        MeshRenderer& r = o->AddComponent<MeshRenderer>();
        r.mesh = p.mesh;
        r.size = p.size;
        out.carPanels.push_back(&r);
        morph.parts.push_back({&o->transform(), p.robotPosition, p.carPosition, p.robotEuler, p.carEuler,
                               Vec3::One() * p.robotScale, Vec3::One(), p.start, p.end});
    }
    const MaterialRef tyre = MakeMaterial("ModelTyre", {0.08f, 0.08f, 0.08f, 1.0f});
    const Vec3 wheelRobot[] = {{-0.55f, 0.95f, 0.1f}, {0.55f, 0.95f, 0.1f}, {-0.2f, 0.15f, 0}, {0.2f, 0.15f, 0}};
    const Vec3 wheelCar[] = {{-wx, wy, wz}, {wx, wy, wz}, {-wx, wy, -wz}, {wx, wy, -wz}};
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = scene.CreateObject("Wheel" + std::to_string(i), &t);
        MeshRenderer& r = o->AddComponent<MeshRenderer>();
        r.mesh = PrimitiveType::Cylinder;
        r.size = {wy * 2.0f, 0.13f, wy * 2.0f};
        r.material = tyre;
        morph.parts.push_back({&o->transform(), wheelRobot[i], wheelCar[i], {0, 0, 90}, {0, 0, 90},
                               Vec3::One() * 0.6f, Vec3::One(), 0.5f, 1.0f});
    }
    morph.SetBlend(0.0f);

    // The cinematic's camera poses: behind the hero, higher and farther for the car.
    out.thirdPersonCameraPosition = PoseAt(scene, "ThirdPersonCameraPosition", t, {1.5f, 2.2f, -5.0f}, {0, 1.0f, 0});
    out.carCameraPosition = PoseAt(scene, "CarCameraPosition", t, {0, 2.6f, -6.5f}, {0, 0.8f, 0});

    root->SetActive(false);
    out.root = root;
    out.animator = &anim;
    out.robotBody = &robot;
    return out;
}

}  // namespace content
