#include "content/PoseStudio.h"

#include <algorithm>

#include "content/BodyModels.h"
#include "content/HeroAnimator.h"
#include "content/TransformationModel.h"
#include "engine/animation/Animator.h"
#include "engine/assets/ModelLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game_flow/SceneContract.h"
#include "hero/FootStep.h"

namespace content {

using namespace engine;

void StudioCues::Update() {
    elapsed_ += Time::deltaTime();
    while (next_ < cues.size() && cues[next_].time <= elapsed_ + 1e-4f) cues[next_++].call();
}

const std::vector<std::string>& PoseStripNames() {
    static const std::vector<std::string> names = {"walk",  "run",       "punch",       "hit",     "death",
                                                   "wallrun", "wallwalk", "transform", "untransform"};
    return names;
}

namespace {

SceneObject& Block(Scene& s, const char* name, Vec3 position, Vec3 size, MaterialRef material) {
    SceneObject* o = s.CreateObject(name);
    o->SetStatic(true);
    o->transform().SetPosition(position);
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.size = size;
    r.material = std::move(material);
    return *o;
}

void Stage(Scene& s, bool wall) {
    RenderSettings& rs = RenderSettings::Of(s);
    rs.fog = true;
    rs.fogStartDistance = 30.0f;
    rs.fogEndDistance = 120.0f;
    rs.shadowDistance = 20.0f;
    SceneObject* sun = s.CreateObject("Sun");
    // On the wall's strip the sun shines along its face, onto the body running up it.
    sun->transform().SetEulerAngles(wall ? Vec3{35.0f, 25.0f, 0.0f} : Vec3{48.0f, -35.0f, 0.0f});
    sun->AddComponent<Light>().intensity = 1.05f;
    Block(s, "Street", {0, -0.05f, 0}, {60, 0.1f, 60},
          MakeMaterial("StudioStreet", {0.33f, 0.34f, 0.36f, 1}, TexturePattern::Noise, {0.29f, 0.3f, 0.32f, 1}, {8, 8}));
    if (wall)
        Block(s, "Wall", {1.25f, 4.0f, 0}, {0.5f, 8.0f, 30.0f},
              MakeMaterial("StudioWall", {0.62f, 0.36f, 0.28f, 1}, TexturePattern::Bricks, {0.78f, 0.74f, 0.68f, 1}, {6, 16}));
}

void Look(Scene& s, Vec3 from, Vec3 at, float fov) {
    SceneObject* cam = s.CreateObject("Main Camera");
    cam->SetTag(game::contract::kMainCameraTag);
    cam->transform().SetPosition(from);
    cam->transform().LookAt(at);
    cam->AddComponent<Camera>().fieldOfView = fov;
}

// The hero's robot as the game builds it: its model, its controller, standing on the origin.
Animator& Hero(Scene& s, int character, const Vec3& position, const Quat& rotation) {
    SceneObject* robot = s.CreateObject("Robot");
    robot->transform().SetPositionAndRotation(position, rotation);
    const ModelAssetRef model = ModelLibrary::Load(RobotModelPath(character));
    Animator& anim = robot->AddComponent<Animator>();
    anim.controller = HeroAnimatorController(model);
    anim.skeleton = model->skeleton;
    AddBody(*robot, RobotModelPath(character));
    robot->AddComponent<game::FootStep>();  // the strides' footfalls call it (silent here)
    anim.SetBool("OnGround", true);
    return anim;
}

std::vector<float> Every(float first, float step, int count) {
    std::vector<float> t;
    for (int i = 0; i < count; ++i) t.push_back(first + step * static_cast<float>(i));
    return t;
}

}  // namespace

std::vector<float> BuildPoseStudio(Scene& s, const std::string& name, int character) {
    const std::vector<std::string>& names = PoseStripNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return {};
    StudioCues& cues = s.CreateObject("Director")->AddComponent<StudioCues>();
    const float side = 90.0f;  // the body walks across the frame, seen from its right
    if (name == "walk" || name == "run") {
        Stage(s, false);
        Animator& hero = Hero(s, character, {}, Quat::Euler(0, side, 0));
        hero.SetFloat("Forward", name == "walk" ? 0.5f : 1.0f);
        Look(s, {0.6f, 1.3f, -4.4f}, {0, 1.0f, 0}, 34.0f);
        // One stride cycle in six frames, from the right foot's fall.
        const float cycle = name == "walk" ? 1.0f : 0.66f;
        return Every(2.0f + cycle * 0.25f, cycle / 6.0f, 6);
    }
    if (name == "punch") {
        Stage(s, false);
        Animator& hero = Hero(s, character, {}, Quat::Euler(0, side, 0));
        Ref<Animator> a = &hero;
        for (float t : {1.0f, 1.35f, 1.7f}) cues.cues.push_back({t, [a] { a->SetTrigger("Melee"); }});
        Look(s, {0.6f, 1.3f, -4.4f}, {0, 1.0f, 0}, 34.0f);
        // The jab's reach, the hook's swing and the kick's height, and the guard between them.
        return {1.03f, 1.22f, 1.52f, 1.82f, 2.07f, 2.27f, 2.55f};
    }
    if (name == "hit" || name == "death") {
        Stage(s, false);
        Animator& hero = Hero(s, character, {}, Quat::Euler(0, side, 0));
        Ref<Animator> a = &hero;
        if (name == "hit") {
            hero.SetFloat("Forward", 0.5f);
            cues.cues.push_back({1.0f, [a] { a->SetTrigger("Hit"); }});
            Look(s, {0.6f, 1.3f, -4.4f}, {0, 1.0f, 0}, 34.0f);
            return Every(0.95f, 0.075f, 7);
        }
        cues.cues.push_back({1.0f, [a] { a->SetBool("Dead", true); }});
        Look(s, {0.6f, 1.3f, -4.6f}, {0, 0.8f, 0}, 34.0f);
        return Every(0.95f, 0.25f, 7);
    }
    if (name == "wallwalk") {
        Stage(s, true);
        // Up a walkable wall: standing across it, walking up its face.
        Animator& hero = Hero(s, character, {1.0f, 1.6f, 0}, Quat::LookRotation(Vec3::Up(), Vec3::Left()));
        hero.SetBool("WallWalk", true);
        hero.SetFloat("Forward", 1.0f);
        Look(s, {-1.4f, 2.3f, -5.2f}, {0.0f, 2.1f, 0.0f}, 34.0f);
        return Every(2.0f, 1.0f / kHeroWallWalkPace / 6.0f, 6);
    }
    if (name == "wallrun") {
        Stage(s, true);
        // Stuck to the wall as the web's catch leaves it: its up along the face's normal, running
        // up the face.
        const Quat onWall = Quat::LookRotation(Vec3::Up(), Vec3::Left());
        Animator& hero = Hero(s, character, {1.0f, 1.6f, 0}, onWall);
        hero.SetBool("OnGround", false);
        hero.SetBool("WallRun", true);
        hero.SetFloat("WallSpeed", 1.0f);
        // From along the wall, where its strides show.
        Look(s, {-1.4f, 2.3f, -5.2f}, {0.0f, 2.1f, 0.0f}, 34.0f);
        return Every(2.0f, 0.6f / 6.0f, 6);
    }
    // The transformation, filmed a little from above on the cinematic's side.
    Stage(s, false);
    TransformationModel model = BuildTransformationModel(s, character);
    model.root->SetActive(true);
    Ref<Animator> a = model.animator;
    const bool toCar = name == "transform";
    using T = TransformationTiming;
    const float start = 0.5f, pulse = T::kBoolFalseWait;
    const float length = pulse + (toCar ? T::kWaitTimeForCar : T::kRobotWait);
    if (!toCar) {
        // Starts as the car: the robot-to-car clip played to its end first.
        a->SetBool("Transform", true);
        a->speed = 100.0f;
        cues.cues.push_back({0.1f, [a] { a->SetBool("Transform", false); a->speed = 0.0f; }});
    }
    const char* pulseBool = toCar ? "Transform" : "Robot";
    cues.cues.push_back({start, [a, pulseBool] {
                             a->SetBool(pulseBool, true);
                             a->speed = T::kAnimatorSpeed;
                         }});
    cues.cues.push_back({start + pulse, [a, pulseBool] { a->SetBool(pulseBool, false); }});
    Look(s, {4.0f, 2.8f, -5.8f}, {0, 0.75f, 0}, 35.0f);
    return Every(start, length / 6.0f, 7);
}

}  // namespace content
