/*
 * Turns a scene into a RenderFrame and hands it to the current device once per render phase.
 * RenderNow is the entry point: it picks the active scene and calls BuildFrame, which clears the
 * frame and then runs the collectors in turn. The camera goes first, because without one the light
 * and the drawables are skipped and only the UI is built. The collectors append to the frame's
 * lists or overwrite fields, and leave the cleared values where they have nothing to say. The
 * frame counter, the drawing switch and the reused frame are function statics shared by all calls.
 */
#include "engine/render/Graphics.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIPass.h"

namespace engine {

namespace {
uint64_t& FrameCounter() {
    static uint64_t n = 0;
    return n;
}

// Returns a copy, so a draw keeps the values of the moment it was collected even if the shared
// material changes later. A renderer without a material gets plain grey.
Material MaterialOf(const Renderer& r) {
    static const Material kDefault = [] {
        Material m;
        m.name = "Default";
        m.color = {0.6f, 0.6f, 0.6f, 1.0f};
        return m;
    }();
    return r.material ? *r.material : kDefault;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void CollectCamera(Scene& scene, int w, int h, RenderFrame& out) {
    Camera* cam = Camera::current();
    // A camera belonging to another scene counts as none, which leads to the black, skyless frame
    // below.
    if (cam && &cam->gameObject().scene() != &scene) cam = nullptr;
    const RenderSettings* rs = scene.FindSystem<RenderSettings>();
    static const RenderSettings kDefaults{scene};
    if (!rs) rs = &kDefaults;

    out.skyColor = rs->skyColor;
    out.horizonColor = rs->horizonColor;
    out.ambient = rs->ambientLight;
    out.ambientSky = Multiply(rs->ambientLight, rs->ambientSkyTint);
    out.ambientGround = Multiply(rs->ambientLight, rs->ambientGroundTint);
    if (rs->fog) {
        out.fogMode = static_cast<int>(rs->fogMode);
        out.fogColor = rs->fogColor;
        out.fogDensity = rs->fogDensity;
        out.fogStart = rs->fogStartDistance;
        // Keeps the end past the start, so linear fog never divides by zero or a negative range.
        out.fogEnd = std::max(rs->fogEndDistance, rs->fogStartDistance + 1e-3f);
    }
    if (!cam) {
        out.clearColor = Color::Black();
        out.skybox = false;
        return;
    }
    out.hasCamera = true;
    out.view = cam->worldToCameraMatrix();
    // The clamps keep the projection finite: near stays above zero, far beyond near, and the field
    // of view strictly between 0 and 180 degrees. A height of zero falls back to an aspect of 1.
    float nearZ = std::max(cam->nearClipPlane, 1e-4f);
    float farZ = std::max(cam->farClipPlane, nearZ + 1e-3f);
    float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    out.projection = Mat4::Perspective(std::clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, nearZ, farZ);
    out.cameraPosition = cam->transform().position();
    out.farClip = farZ;
    out.skybox = cam->clearFlags == Camera::ClearFlags::Skybox;
    // The shadowed square lies ahead of the camera, where most of the view is.
    const Vec3 ahead = cam->transform().forward();
    out.shadowRange = rs->shadowDistance;
    // Only the horizontal part of forward is used and it is not renormalized. With a
    // shadowDistance of 40 the focus is 14 units ahead for a level view, and slides back to the
    // camera as it looks straight down.
    out.shadowFocus = out.cameraPosition + Vec3{ahead.x, 0.0f, ahead.z} * (rs->shadowDistance * 0.35f);
    out.clearColor = cam->backgroundColor;
}

void CollectLight(Scene& scene, RenderFrame& out) {
    const Light* best = nullptr;
    // The strict comparison means that of equally bright lights the first one found wins. With no
    // enabled light the frame keeps its cleared light values.
    for (const Light* l : scene.FindObjectsOfType<Light>())
        if (l->enabled() && (!best || l->intensity > best->intensity)) best = l;
    if (!best) return;
    Vec3 d = best->direction().Normalized();
    // A zero direction leaves the frame's cleared direction in place, since the shader needs a
    // unit vector.
    if (d.SqrMagnitude() > 0) out.lightDirection = d;
    float k = std::max(0.0f, best->intensity);
    out.shadows = best->shadows;
    out.lightColor = {best->color.r * k, best->color.g * k, best->color.b * k, 1.0f};
}

// A model's meshes posed by its animator: rigid parts on their bones' matrices, skinned meshes
// in the skeleton's frame with their joints' matrices.
void CollectModel(SkinnedMeshRenderer& r, RenderFrame& out) {
    const ModelAsset& model = *r.model;
    Animator* anim = r.PoseSource();
    if (anim && anim->skeleton != model.skeleton) anim = nullptr;  // another body's animator
    static std::vector<Mat4> rest;
    const std::vector<Mat4>* bones = nullptr;
    if (anim) {
        bones = &anim->BoneMatrices();
    } else {
        Pose p;
        p.SetRest(*model.skeleton);
        p.ModelMatrices(*model.skeleton, rest);
        bones = &rest;
    }
    const Mat4& space = anim ? anim->transform().localToWorldMatrix() : r.transform().localToWorldMatrix();
    for (const ModelMesh& mesh : model.meshes) {
        MeshDraw d;
        // This points into the model's own mesh list rather than copying it, so the model must
        // outlive the draw; owner carries the model along.
        d.custom = &mesh;
        d.owner = r.model;
        const ModelMaterial* mm = mesh.material >= 0 ? &model.materials[static_cast<size_t>(mesh.material)] : nullptr;
        d.material.name = mm ? mm->name : "Default";
        d.material.color = mm ? mm->baseColor : Color{0.6f, 0.6f, 0.6f, 1.0f};
        d.material.emissive = mm && mm->emissive;
        if (r.material && (!mm || mm->name == "Body" || model.standIn)) {
            d.material.color = r.material->color;
            d.material.emissive = r.material->emissive;
        }
        if (mesh.skinned()) {
            d.model = space;
            // Must be read before this mesh's joints are pushed. If earlier meshes left 40
            // matrices, the mesh's joint 3 is matrix 43, which the vertex shader fetches as texels
            // 172 to 175.
            d.firstJoint = static_cast<int32_t>(out.joints.size());
            for (size_t j = 0; j < mesh.jointBones.size(); ++j) {
                const int b = mesh.jointBones[j];
                // A bad bone index still pushes a matrix, because skipping it would shift every
                // later joint of the mesh. The inverse bind applies first, taking the vertex into
                // the bone's space before the pose moves it.
                const Mat4 m = b >= 0 && b < static_cast<int>(bones->size()) ? (*bones)[static_cast<size_t>(b)] : Mat4{};
                out.joints.push_back(m * mesh.inverseBinds[j]);
            }
        } else {
            const int b = mesh.bone;
            d.model = b >= 0 && b < static_cast<int>(bones->size()) ? space * (*bones)[static_cast<size_t>(b)] : space;
        }
        out.meshes.push_back(std::move(d));
    }
}

void CollectDrawables(Scene& scene, RenderFrame& out) {
    for (const auto& obj : scene.objects()) {
        if (obj->IsDestroyRequested() || !obj->activeInHierarchy()) continue;
        for (const auto& comp : obj->components()) {
            Component* c = comp.get();
            if (c->IsDestroyRequested() || !c->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
                out.meshes.push_back({mr->mesh,
                                      obj->transform().localToWorldMatrix() *
                                          Mat4::TRS(mr->center, Quat::Identity(), mr->size),
                                      MaterialOf(*mr)});
            } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(c)) {
                if (sk->model) {
                    CollectModel(*sk, out);
                    continue;
                }
                const Mat4& world = obj->transform().localToWorldMatrix();
                Material m = MaterialOf(*sk);
                // Without a model or parts a capsule stands in, raised by half its height: an h of
                // 1.8 would put its centre at 0.9 and scale it by 0.6, 0.9, 0.6.
                if (sk->parts.empty()) {
                    const float h = SkinnedMeshRenderer::kDefaultHeight;
                    out.meshes.push_back({PrimitiveType::Capsule,
                                          world * Mat4::TRS({0, h * 0.5f, 0}, Quat::Identity(), {h / 3, h / 2, h / 3}),
                                          m});
                }
                for (const MeshPart& p : sk->parts)
                    out.meshes.push_back({p.mesh, world * Mat4::TRS(p.center, Quat::Euler(p.eulerAngles), p.size), m});
            } else if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
                // A single point has no segment to draw.
                if (lr->positionCount() < 2) continue;
                Color col = lr->material ? Multiply(lr->color, lr->material->color) : lr->color;
                out.lines.push_back({lr->WorldPositions(), lr->width, col});
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
                bool cube = ps->renderMode == ParticleSystem::RenderMode::Cube;
                for (const auto& p : ps->particles()) out.particles.push_back({p.position, p.size, ps->ColorAt(p), cube});
            }
        }
    }
}
}  // namespace

void Graphics::BuildFrame(Scene& scene, int width, int height, RenderFrame& out) {
    out.Clear();
    out.width = width;
    out.height = height;
    CollectCamera(scene, width, height, out);
    if (out.hasCamera) {
        CollectLight(scene, out);
        CollectDrawables(scene, out);
    }
    UIPass::Build(scene, width, height, out.ui);
    out.atlas = FontLibrary::Get().Atlas();
}

namespace {
bool& Drawing() {
    static bool on = true;
    return on;
}
}  // namespace

void Graphics::SetDrawing(bool on) { Drawing() = on; }

void Graphics::RenderNow() {
    if (!Drawing()) return;
    RenderDevice& device = RenderDevice::Current();
    // Counted before the WantsFrames check, so frames on a device that takes no content count too,
    // while those skipped by SetDrawing(false) do not.
    ++FrameCounter();
    Scene* scene = SceneManager::GetActiveScene();
    if (!device.WantsFrames()) {
        // The null device only counts; collecting would be wasted work.
        static const RenderFrame kEmpty;
        device.Draw(kEmpty);
        return;
    }
    static RenderFrame frame;
    if (scene) {
        BuildFrame(*scene, Screen::width(), Screen::height(), frame);
    } else {
        // With no active scene a black frame is still drawn; the reused frame must be cleared here
        // because BuildFrame does not run.
        frame.Clear();
        frame.width = Screen::width();
        frame.height = Screen::height();
        frame.clearColor = Color::Black();
        frame.skybox = false;
    }
    device.Draw(frame);
}

uint64_t Graphics::frameCount() { return FrameCounter(); }

void Graphics::Install(Engine& engine) { engine.AddHook(Engine::HookPoint::Render, [] { Graphics::RenderNow(); }); }

}  // namespace engine
