#include "engine/render/Graphics.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"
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

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void CollectCamera(Scene& scene, int w, int h, RenderFrame& out) {
    Camera* cam = Camera::current();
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
        out.fogEnd = std::max(rs->fogEndDistance, rs->fogStartDistance + 1e-3f);
    }
    if (!cam) {
        out.clearColor = Color::Black();
        out.skybox = false;
        return;
    }
    out.hasCamera = true;
    out.view = cam->worldToCameraMatrix();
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
    out.shadowFocus = out.cameraPosition + Vec3{ahead.x, 0.0f, ahead.z} * (rs->shadowDistance * 0.35f);
    out.clearColor = cam->backgroundColor;
}

// Destruction waits for the end of the frame; what is on its way out is not drawn.
bool Gone(const Component& c) { return c.IsDestroyRequested() || c.gameObject().IsDestroyRequested(); }

void CollectLight(const RenderRegistry& registry, RenderFrame& out) {
    const Light* best = nullptr;
    for (const Light* l : registry.lights())
        if (!Gone(*l) && (!best || l->intensity > best->intensity)) best = l;
    if (!best) return;
    Vec3 d = best->direction().Normalized();
    if (d.SqrMagnitude() > 0) out.lightDirection = d;
    float k = std::max(0.0f, best->intensity);
    out.shadows = best->shadows;
    out.lightColor = {best->color.r * k, best->color.g * k, best->color.b * k, 1.0f};
}

// Renderers whose bounds meet the view append their draws; so do those outside it that may cast
// a shadow into the shadowed square (their meshes marked out of view). Particle systems in view
// append theirs.
void CollectDrawables(const RenderRegistry& registry, bool cull, RenderFrame& out) {
    const Frustum view = cull ? Frustum::FromMatrix(out.projection * out.view) : Frustum::Everything();
    const bool shadows = out.shadows && out.lightColor.r + out.lightColor.g + out.lightColor.b > 0.0f;
    const Frustum casters = cull ? Frustum::FromMatrix(ShadowViewProjection(out)) : Frustum::Everything();
    for (Renderer* r : registry.renderers()) {
        if (Gone(*r)) continue;
        ++out.renderersConsidered;
        Bounds b;
        if (!r->WorldBounds(b)) continue;
        const bool inView = view.Intersects(b);
        if (!inView && !(shadows && r->CastsShadows() && casters.Intersects(b))) {
            ++out.renderersCulled;
            continue;
        }
        const size_t first = out.meshes.size();
        r->Collect(out);
        if (!inView) {
            ++out.renderersShadowOnly;
            for (size_t i = first; i < out.meshes.size(); ++i) out.meshes[i].inView = false;
        }
    }
    for (const ParticleSystem* ps : registry.particleSystems()) {
        if (Gone(*ps)) continue;
        Bounds b;
        if (!ps->ParticleBounds(b)) continue;
        ++out.renderersConsidered;
        if (!view.Intersects(b)) {
            ++out.renderersCulled;
            continue;
        }
        bool cube = ps->renderMode == ParticleSystem::RenderMode::Cube;
        for (const auto& p : ps->particles()) out.particles.push_back({p.position, p.size, ps->ColorAt(p), cube});
    }
}
}  // namespace

void Graphics::BuildFrame(Scene& scene, int width, int height, RenderFrame& out) {
    BuildFrame(scene, width, height, out, Options{});
}

void Graphics::BuildFrame(Scene& scene, int width, int height, RenderFrame& out, const Options& options) {
    out.Clear();
    out.width = width;
    out.height = height;
    CollectCamera(scene, width, height, out);
    if (out.hasCamera) {
        if (const RenderRegistry* registry = RenderRegistry::Find(scene)) {
            CollectLight(*registry, out);
            CollectDrawables(*registry, options.cull, out);
        }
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
