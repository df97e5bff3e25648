#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {
constexpr Color kNoMaterialColor{0.6f, 0.6f, 0.6f, 1.0f};
}

Material& Renderer::MaterialInstance() {
    if (!material || material.get() != own_) {
        material = material ? material->Clone() : std::make_shared<Material>();
        own_ = material.get();
    }
    return *material;
}

Color Renderer::DrawColor() const { return material ? material->color : kNoMaterialColor; }

void SkinnedMeshRenderer::SetModel(ModelAssetRef m) {
    model = std::move(m);
    if (Animator* a = PoseSource(); a && model) a->skeleton = model->skeleton;
}

Animator* SkinnedMeshRenderer::PoseSource() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Animator* a = t->gameObject().GetComponent<Animator>()) return a;
    return nullptr;
}

std::vector<MeshPart> SkinnedMeshRenderer::Humanoid(float h) {
    // Proportions of a blocky figure: legs 45%, torso 32%, head 13% of the height.
    const float leg = 0.45f * h, torso = 0.32f * h, head = 0.13f * h;
    const float hipW = 0.10f * h, shoulderW = 0.30f * h;
    std::vector<MeshPart> p;
    p.push_back({PrimitiveType::Box, {-hipW, leg * 0.5f, 0}, {0.11f * h, leg, 0.12f * h}, {}});
    p.push_back({PrimitiveType::Box, {hipW, leg * 0.5f, 0}, {0.11f * h, leg, 0.12f * h}, {}});
    p.push_back({PrimitiveType::Box, {0, leg + torso * 0.5f, 0}, {shoulderW, torso, 0.16f * h}, {}});
    p.push_back({PrimitiveType::Box, {-(shoulderW * 0.5f + 0.05f * h), leg + torso * 0.55f, 0},
                 {0.08f * h, torso * 0.95f, 0.09f * h}, {}});
    p.push_back({PrimitiveType::Box, {shoulderW * 0.5f + 0.05f * h, leg + torso * 0.55f, 0},
                 {0.08f * h, torso * 0.95f, 0.09f * h}, {}});
    p.push_back({PrimitiveType::Sphere, {0, leg + torso + head * 0.55f, 0}, {head, head * 1.1f, head}, {}});
    // A visor shows which way the figure faces.
    p.push_back({PrimitiveType::Box, {0, leg + torso + head * 0.6f, head * 0.4f}, {head * 0.7f, head * 0.25f, head * 0.3f}, {}});
    return p;
}

std::vector<MeshPart> SkinnedMeshRenderer::Car(float len) {
    const float w = 0.45f * len, wheel = 0.17f * len;
    std::vector<MeshPart> p;
    p.push_back({PrimitiveType::Box, {0, wheel + 0.09f * len, 0}, {w, 0.18f * len, len}, {}});
    p.push_back({PrimitiveType::Box, {0, wheel + 0.25f * len, -0.05f * len}, {w * 0.85f, 0.15f * len, len * 0.5f}, {}});
    for (int i = 0; i < 4; ++i) {
        float x = (i % 2 ? 1.0f : -1.0f) * (w * 0.5f);
        float z = (i < 2 ? 1.0f : -1.0f) * (len * 0.32f);
        // A cylinder is 2 tall along Y: laid on its side along X.
        p.push_back({PrimitiveType::Cylinder, {x, wheel, z}, {wheel * 2, 0.06f * len, wheel * 2}, {0, 0, 90}});
    }
    return p;
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::Warning("LineRenderer on " + name() + ": position index " + std::to_string(index) +
                     " is outside 0.." + std::to_string(positionCount() - 1));
        return;
    }
    positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3::Zero();
    return positions[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().TransformPoint(p));
    return out;
}

}  // namespace engine
