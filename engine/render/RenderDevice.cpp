#include "engine/render/RenderDevice.h"

#include <cmath>

namespace engine {

namespace {
std::unique_ptr<RenderDevice>& Slot() {
    static std::unique_ptr<RenderDevice> d = std::make_unique<NullRenderDevice>();
    return d;
}
}  // namespace

RenderDevice& RenderDevice::Current() { return *Slot(); }
void RenderDevice::SetCurrent(std::unique_ptr<RenderDevice> device) {
    Slot() = device ? std::move(device) : std::make_unique<NullRenderDevice>();
}

void NullRenderDevice::Draw(const RenderFrame& frame) {
    ++frames_;
    if (collect) last_ = frame;
}

void RenderFrame::Clear() {
    // Keeps the vectors' capacity: the frame is rebuilt every frame.
    auto meshes_ = std::move(meshes);
    auto joints_ = std::move(joints);
    auto models_ = std::move(models);
    auto lines_ = std::move(lines);
    auto particles_ = std::move(particles);
    auto ui_ = std::move(ui);
    *this = RenderFrame{};
    meshes_.clear();
    joints_.clear();
    models_.clear();
    lines_.clear();
    particles_.clear();
    ui_.clear();
    meshes = std::move(meshes_);
    joints = std::move(joints_);
    models = std::move(models_);
    lines = std::move(lines_);
    particles = std::move(particles_);
    ui = std::move(ui_);
}

void RenderFrame::KeepAlive(const std::shared_ptr<const ModelAsset>& model) {
    // Bodies of one kind come one after another: the last entry is the usual match.
    if (!model || (!models.empty() && models.back() == model)) return;
    for (const auto& m : models)
        if (m == model) return;
    models.push_back(model);
}

Mat4 ShadowViewProjection(const RenderFrame& f, float* texelMetres) {
    // Light space: looking along the light. The square is snapped to whole texels of the map so
    // that its edges do not crawl as the camera moves.
    const Quat facing =
        Quat::LookRotation(f.lightDirection, std::fabs(f.lightDirection.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    const Mat4 lightView = Mat4::TRS(Vec3::Zero(), facing, Vec3::One()).InverseAffine();
    const float half = f.shadowRange * 0.5f;
    const float texel = f.shadowRange / kShadowMapSize;
    Vec3 c = lightView.MultiplyPoint(f.shadowFocus);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float depth = 200.0f;  // tall buildings behind the square still cast into it
    const Mat4 proj = Mat4::Ortho(c.x - half, c.x + half, c.y - half, c.y + half, c.z - depth, c.z + depth);
    if (texelMetres) *texelMetres = texel;
    return proj * lightView;
}

}  // namespace engine
