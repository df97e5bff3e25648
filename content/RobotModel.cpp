#include "content/RobotModel.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"

namespace content {

using namespace engine;

namespace {

using R = RobotPartRole;
using P = PrimitiveType;

// The model is drawn to this height (top of the head) and scaled to the one asked for.
constexpr float kModelHeight = 2.16f;
// Leg segments (thigh, shin) and the ankle's height above the ground.
constexpr float kSegment = 0.36f;
constexpr float kAnkle = 0.12f;
constexpr float kHalfHips = 0.2f;
// A full crouch: knees bent this far, the upper body leaning forward this much.
constexpr float kCrouchKnee = 70.0f;
constexpr float kCrouchLean = 15.0f;

struct Part {
    R role;
    MeshPart mesh;
};

// The robot in model units, `crouch` 0..1.
std::vector<Part> Model(float crouch) {
    const float knee = kCrouchKnee * crouch, lean = kCrouchLean * crouch;
    const float hipY = kAnkle + 2.0f * kSegment * std::cos(knee * kDeg2Rad);
    const float drop = (kAnkle + 2.0f * kSegment) - hipY;
    const Vec3 hip{0.0f, hipY, 0.0f};
    const Quat thigh = Quat::Euler(-knee, 0, 0), shin = Quat::Euler(knee, 0, 0), upper = Quat::Euler(lean, 0, 0);
    std::vector<Part> out;
    auto add = [&](R role, P mesh, Vec3 center, Vec3 size, Vec3 euler = {}) {
        out.push_back({role, {mesh, center, size, euler}});
    };
    // Legs: thigh from the hip to the knee, shin from the knee back to the ankle, foot flat.
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 h = hip + Vec3{side * kHalfHips, 0, 0};
        const Vec3 kneeAt = h + thigh * Vec3{0, -kSegment, 0};
        add(R::Joint, P::Box, h + thigh * Vec3{0, -kSegment * 0.5f, 0}, {0.28f, kSegment + 0.06f, 0.34f}, {-knee, 0, 0});
        add(R::Joint, P::Box, kneeAt + shin * Vec3{0, -kSegment * 0.5f, 0}, {0.26f, kSegment + 0.06f, 0.32f},
            {knee, 0, 0});
        add(R::Armour, P::Box, {side * kHalfHips, 0.06f, 0.08f}, {0.32f, 0.12f, 0.5f});
    }
    // Everything from the pelvis up is lowered by the crouch and leans forward about the hips.
    auto up = [&](R role, P mesh, Vec3 standing, Vec3 size) {
        const Vec3 lowered = standing - Vec3{0, drop, 0};
        add(role, mesh, hip + upper * (lowered - hip), size, {lean, 0, 0});
    };
    up(R::Joint, P::Box, {0, 0.9f, 0}, {0.72f, 0.2f, 0.42f});            // pelvis
    up(R::Armour, P::Box, {0, 1.36f, 0}, {0.95f, 0.72f, 0.52f});         // torso
    up(R::Trim, P::Box, {0, 1.44f, 0.27f}, {0.34f, 0.14f, 0.04f});       // chest light
    up(R::Armour, P::Sphere, {-0.6f, 1.62f, 0}, {0.32f, 0.32f, 0.32f});  // shoulders
    up(R::Armour, P::Sphere, {0.6f, 1.62f, 0}, {0.32f, 0.32f, 0.32f});
    up(R::Joint, P::Capsule, {-0.64f, 1.22f, 0}, {0.22f, 0.4f, 0.22f});  // arms
    up(R::Joint, P::Capsule, {0.64f, 1.22f, 0}, {0.22f, 0.4f, 0.22f});
    up(R::Joint, P::Cylinder, {0, 1.78f, 0}, {0.18f, 0.05f, 0.18f});     // neck
    up(R::Armour, P::Box, {0, 1.98f, 0}, {0.46f, 0.36f, 0.42f});         // head
    up(R::Trim, P::Box, {0, 2.0f, 0.22f}, {0.38f, 0.1f, 0.03f});         // visor
    up(R::Joint, P::Cylinder, {0.14f, 2.26f, 0}, {0.03f, 0.1f, 0.03f});  // antenna
    up(R::Trim, P::Sphere, {0.14f, 2.38f, 0}, {0.07f, 0.07f, 0.07f});
    return out;
}

SkinnedMeshRenderer* Renderer(Scene& scene, SceneObject& parent, const char* name, std::vector<MeshPart> parts,
                              MaterialRef material) {
    SceneObject* o = scene.CreateObject(name, &parent.transform());
    o->SetLayer(parent.layer());
    SkinnedMeshRenderer& r = o->AddComponent<SkinnedMeshRenderer>();
    r.parts = std::move(parts);
    r.material = std::move(material);
    return &r;
}

}  // namespace

std::vector<MeshPart> RobotParts(RobotPartRole role, float height, float crouch) {
    const float s = height / kModelHeight;
    std::vector<MeshPart> out;
    for (const Part& p : Model(std::clamp(crouch, 0.0f, 1.0f))) {
        if (p.role != role) continue;
        MeshPart m = p.mesh;
        m.center = m.center * s;
        m.size = m.size * s;
        out.push_back(m);
    }
    return out;
}

MaterialRef RobotArmourMaterial(const std::string& name, Color body) {
    return MakeMaterial(name, body, TexturePattern::Stripes, {body.r * 0.75f, body.g * 0.75f, body.b * 0.75f, 1},
                        {1, 6});
}

MaterialRef RobotTrimMaterial(const std::string& name, Color trim) {
    MaterialRef m = MakeMaterial(name, trim);
    m->emissive = true;
    return m;
}

RobotLook AddRobotLook(Scene& scene, SceneObject& parent, float height, const MaterialRef& armour,
                       const MaterialRef& trim) {
    static const MaterialRef joints = MakeMaterial("RobotJoints", {0.18f, 0.19f, 0.22f, 1});
    RobotLook look;
    look.armour = Renderer(scene, parent, "Armour", RobotParts(R::Armour, height), armour);
    look.joints = Renderer(scene, parent, "Joints", RobotParts(R::Joint, height), joints);
    look.trim = Renderer(scene, parent, "Trim", RobotParts(R::Trim, height), trim);
    return look;
}

void RobotCrouchPose::LateUpdate() {
    const Animator* anim = GetComponent<Animator>();
    const bool crouching = anim && anim->GetBool("Crouch");
    const float target = crouching ? 1.0f : 0.0f;
    crouch_ += (target - crouch_) * (1.0f - std::exp(-Rate * Time::deltaTime()));
    if (std::fabs(target - crouch_) < 0.01f) crouch_ = target;
    // Rebuilt only when the pose has moved visibly, or has settled.
    if (crouch_ == drawn_ || (std::fabs(crouch_ - drawn_) < 0.02f && crouch_ != target)) return;
    drawn_ = crouch_;
    if (SkinnedMeshRenderer* r = Armour.Get()) r->parts = RobotParts(R::Armour, Height, crouch_);
    if (SkinnedMeshRenderer* r = Joints.Get()) r->parts = RobotParts(R::Joint, Height, crouch_);
    if (SkinnedMeshRenderer* r = Trim.Get()) r->parts = RobotParts(R::Trim, Height, crouch_);
}

}  // namespace content
