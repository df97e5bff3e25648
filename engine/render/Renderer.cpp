#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/Pose.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {
constexpr Color kNoMaterialColor{0.6f, 0.6f, 0.6f, 1.0f};
}

DrawMaterial DrawMaterial::From(const Material& m) {
    DrawMaterial d;
    d.color = m.color;
    d.patternColor = m.patternColor;
    d.texScale = m.mainTextureScale;
    // Offsets repeat; keeping only the fraction saves float precision on long scrolls.
    d.texOffset = {m.mainTextureOffset.x - std::floor(m.mainTextureOffset.x),
                   m.mainTextureOffset.y - std::floor(m.mainTextureOffset.y)};
    d.pattern = static_cast<int32_t>(m.pattern);
    d.emissive = m.emissive ? 1 : 0;
    return d;
}

NormalMatrix NormalMatrix::Of(const Mat4& model) {
    // The transpose of the upper 3x3's inverse, by the cofactors InverseAffine uses (the same
    // values, without its translation): one per drawn part per frame.
    const float a = model.m[0][0], b = model.m[1][0], c = model.m[2][0];
    const float d = model.m[0][1], e = model.m[1][1], f = model.m[2][1];
    const float g = model.m[0][2], h = model.m[1][2], i = model.m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    NormalMatrix n;
    if (std::fabs(det) < 1e-12f) return n;
    const float inv = 1.0f / det;
    n.m[0] = (e * i - f * h) * inv; n.m[1] = (c * h - b * i) * inv; n.m[2] = (b * f - c * e) * inv;
    n.m[3] = (f * g - d * i) * inv; n.m[4] = (a * i - c * g) * inv; n.m[5] = (c * d - a * f) * inv;
    n.m[6] = (d * h - e * g) * inv; n.m[7] = (b * g - a * h) * inv; n.m[8] = (a * e - b * d) * inv;
    return n;
}

// --- Renderer ---

void Renderer::OnEnable() { RenderRegistry::Of(gameObject().scene()).Add(this); }

void Renderer::OnDisable() {
    if (registry_) registry_->Remove(this);
}

Renderer::~Renderer() {
    if (registry_) registry_->Remove(this);
}

DrawMaterial Renderer::Shading() const {
    if (material) return DrawMaterial::From(*material);
    DrawMaterial d;
    d.color = kNoMaterialColor;
    return d;
}

Material& Renderer::MaterialInstance() {
    if (!material || material.get() != own_) {
        material = material ? material->Clone() : std::make_shared<Material>();
        own_ = material.get();
    }
    return *material;
}

Color Renderer::DrawColor() const { return material ? material->color : kNoMaterialColor; }

// --- MeshRenderer ---

namespace {

// world * TRS(center, identity, size), worked out without the general product (same values).
Mat4 PlaceMesh(const Mat4& world, const Vec3& center, const Vec3& size) {
    Mat4 m;
    for (int r = 0; r < 4; ++r) {
        m.m[0][r] = world.m[0][r] * size.x;
        m.m[1][r] = world.m[1][r] * size.y;
        m.m[2][r] = world.m[2][r] * size.z;
        m.m[3][r] = world.m[0][r] * center.x + world.m[1][r] * center.y + world.m[2][r] * center.z + world.m[3][r];
    }
    return m;
}

}  // namespace

bool MeshRenderer::WorldBounds(Bounds& out) {
    const Transform& t = transform();
    const uint32_t version = t.worldVersion();
    if (version != cachedVersion_ || mesh != cachedMesh_ || !(center == cachedCenter_) || !(size == cachedSize_)) {
        cachedVersion_ = version;
        cachedMesh_ = mesh;
        cachedCenter_ = center;
        cachedSize_ = size;
        model_ = PlaceMesh(t.localToWorldMatrix(), center, size);
        normalFresh_ = false;  // made when the mesh is in view
        bounds_ = PrimitiveBounds(mesh).Transformed(model_);
    }
    out = bounds_;
    return true;
}

void MeshRenderer::Collect(RenderFrame& frame) {
    if (!normalFresh_) {
        normal_ = NormalMatrix::Of(model_);
        normalFresh_ = true;
    }
    MeshDraw& d = frame.meshes.emplace_back();
    d.mesh = mesh;
    d.model = model_;
    d.normal = normal_;
    d.material = Shading();
}

// --- SkinnedMeshRenderer ---

void SkinnedMeshRenderer::RefreshLocal() {
    if (shaped_ && parts == shapedFrom_) return;
    shaped_ = true;
    shapedFrom_ = parts;
    partLocal_.clear();
    partMesh_.clear();
    if (parts.empty()) {
        const float h = kDefaultHeight;
        partLocal_.push_back(Mat4::TRS({0, h * 0.5f, 0}, Quat::Identity(), {h / 3, h / 2, h / 3}));
        partMesh_.push_back(PrimitiveType::Capsule);
    }
    for (const MeshPart& p : parts) {
        partLocal_.push_back(Mat4::TRS(p.center, Quat::Euler(p.eulerAngles), p.size));
        partMesh_.push_back(p.mesh);
    }
    for (size_t i = 0; i < partLocal_.size(); ++i) {
        Bounds b = PrimitiveBounds(partMesh_[i]).Transformed(partLocal_[i]);
        localBounds_ = i == 0 ? b : localBounds_.Union(b);
    }
    cachedVersion_ = 0xffffffffu;  // the world draws follow the new parts
}

void SkinnedMeshRenderer::SetModel(ModelAssetRef m) {
    model = std::move(m);
    if (Animator* a = PoseSource(); a && model) a->skeleton = model->skeleton;
}

Animator* SkinnedMeshRenderer::PoseSource() const {
    const uint32_t links = SceneObject::familyLinksVersion();
    if (poseSourceKnown_ && poseSourceFor_ == links) return poseSource_;
    poseSource_ = nullptr;
    for (const Transform* t = &transform(); t && !poseSource_; t = t->parent())
        poseSource_ = t->gameObject().GetComponent<Animator>();
    poseSourceFor_ = links;
    poseSourceKnown_ = true;
    return poseSource_;
}

const std::vector<Mat4>& SkinnedMeshRenderer::PoseNow(Animator* anim) {
    if (anim) return anim->BoneMatrices();
    const ModelAsset& m = *model;
    engine::Pose rest;
    rest.SetRest(*m.skeleton);
    rest.ModelMatrices(*m.skeleton, rest_);
    return rest_;
}

int SkinnedMeshRenderer::PoseInterval(const RenderFrame& frame) const {
    if (!frame.hasCamera || frame.height <= 0) return 1;
    // The radius of the body's reach on screen, in pixels.
    float scale = 0;
    for (int c = 0; c < 3; ++c) scale = std::max(scale, Vec3{space_.m[c][0], space_.m[c][1], space_.m[c][2]}.Magnitude());
    const float radius = reach_ * scale;
    const Mat4& p = frame.projection;
    float pixels = radius * p.m[1][1] * 0.5f * static_cast<float>(frame.height);
    if (p.m[2][3] != 0.0f) {  // perspective: smaller with the distance
        const float d = (Vec3{space_.m[3][0], space_.m[3][1], space_.m[3][2]} - frame.cameraPosition).Magnitude();
        if (d <= radius) return 1;
        pixels /= d;
    }
    if (pixels >= kFullRatePixels) return 1;
    return pixels >= kHalfRatePixels ? 2 : 4;
}

bool SkinnedMeshRenderer::PoseDue(const RenderFrame& frame, const Animator* anim) const {
    if (!posed_ || anim != posedBy_) return true;
    if (!anim) return false;  // the rest pose holds
    const uint64_t now = Time::frameCount();
    if (now == posedAt_) return false;  // collected again in the same frame: the same pose
    if (anim->poseCurrent()) return true;  // worked out this frame anyway
    const uint64_t every = static_cast<uint64_t>(PoseInterval(frame));
    // Bodies of one interval take turns (by `phase_`), so a crowd's posing spreads over frames.
    return now - posedAt_ >= every || (now + phase_) % every == 0;
}

void SkinnedMeshRenderer::Repose(Animator* anim) {
    const ModelAsset& m = *model;
    const std::vector<Mat4>& bones = PoseNow(anim);
    posed_ = true;
    posedBy_ = anim;
    posedAt_ = Time::frameCount();
    bones_.assign(bones.begin(), bones.end());
    // Each drawn skin's joint matrices once (meshes of one skin share them), in the model's frame.
    joints_.clear();
    jointsOf_.assign(m.meshes.size(), -1);
    for (size_t k = 0; k < m.meshes.size(); ++k) {
        const ModelMesh& mesh = m.meshes[k];
        const size_t skin = static_cast<size_t>(skinOf_[k]);
        if (!drawn_[k] || !mesh.skinned() || jointsOf_[skin] >= 0) continue;
        const size_t first = joints_.size();
        jointsOf_[skin] = static_cast<int32_t>(first);
        joints_.resize(first + mesh.jointBones.size());
        static const Mat4 kIdentity;
        for (size_t j = 0; j < mesh.jointBones.size(); ++j) {
            const int b = mesh.jointBones[j];
            const Mat4& bm = b >= 0 && b < static_cast<int>(bones.size()) ? bones[static_cast<size_t>(b)] : kIdentity;
            Mat4& joint = joints_[first + j];
            if (affineBinds_) bm.MultiplyAffineInto(mesh.inverseBinds[j], joint);
            else joint = bm * mesh.inverseBinds[j];
        }
    }
}

namespace {

// How far a model reaches from its origin in any pose, and whether its inverse binds are affine;
// worked out once per model and shared by every body drawing it.
struct ModelReach {
    std::weak_ptr<const ModelAsset> model;
    float reach = 0.0f;
    bool affineBinds = false;
    // Per mesh, the first mesh of its skin (the same joints and binds): a body's skinned meshes
    // of one skin share one set of joint matrices. Its own index when it is the first or rigid.
    std::vector<int> skinOf;
};

bool SameSkin(const ModelMesh& a, const ModelMesh& b) {
    return a.jointBones == b.jointBones && a.inverseBinds.size() == b.inverseBinds.size() &&
           std::equal(a.inverseBinds.begin(), a.inverseBinds.end(), b.inverseBinds.begin(), [](const Mat4& x, const Mat4& y) {
               return std::equal(&x.m[0][0], &x.m[0][0] + 16, &y.m[0][0]);
           });
}

ModelReach Measure(const ModelAsset& m) {
    // A sphere round the model's origin that holds the body in any pose. A bone's origin lies no
    // farther from the model's than the lengths of the bones leading to it (clips turn bones,
    // which keeps lengths), and a vertex no farther from the bones moving it than its reach (a
    // skinned vertex is a weighted mean of its joints' placements). Some slack covers clips that
    // also slide or stretch bones a little, so an unseen body is culled without posing it.
    const std::vector<Bone>& bones = m.skeleton->bones;
    std::vector<float> chain(bones.size(), 0.0f), scale(bones.size(), 1.0f);
    for (size_t i = 0; i < bones.size(); ++i) {
        const int p = bones[i].parent;
        const float parentChain = p >= 0 ? chain[static_cast<size_t>(p)] : 0.0f;
        const float parentScale = p >= 0 ? scale[static_cast<size_t>(p)] : 1.0f;
        const Vec3& sc = bones[i].scale;
        chain[i] = parentChain + bones[i].position.Magnitude() * parentScale;
        scale[i] = parentScale * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
    }
    float radius = 0.0f;
    auto reach = [&](int bone, float r) {
        const bool known = bone >= 0 && static_cast<size_t>(bone) < bones.size();
        radius = std::max(radius, known ? chain[static_cast<size_t>(bone)] + r * scale[static_cast<size_t>(bone)] : r);
    };
    for (const ModelMesh& mesh : m.meshes) {
        const size_t n = mesh.vertexCount();
        if (!mesh.skinned()) {
            float r = 0;
            for (size_t v = 0; v < n; ++v)
                r = std::max(r, Vec3{mesh.positions[v * 3], mesh.positions[v * 3 + 1], mesh.positions[v * 3 + 2]}.Magnitude());
            reach(mesh.bone, r);
            continue;
        }
        std::vector<float> jointReach(mesh.jointBones.size(), -1.0f);
        for (size_t v = 0; v < n; ++v) {
            const Vec3 p{mesh.positions[v * 3], mesh.positions[v * 3 + 1], mesh.positions[v * 3 + 2]};
            for (size_t k = 0; k < 4; ++k) {
                const size_t j = mesh.joints[v * 4 + k];
                if (mesh.weights[v * 4 + k] <= 0.0f || j >= mesh.jointBones.size()) continue;
                jointReach[j] = std::max(jointReach[j], mesh.inverseBinds[j].MultiplyPoint(p).Magnitude());
            }
        }
        for (size_t j = 0; j < jointReach.size(); ++j)
            if (jointReach[j] >= 0) reach(mesh.jointBones[j], jointReach[j]);
    }
    constexpr float kSlackShare = 1.25f, kSlackMetres = 0.5f;
    ModelReach out;
    out.reach = radius * kSlackShare + kSlackMetres;
    // Products with the inverse binds may skip the last row when every one is affine.
    out.affineBinds = true;
    for (const ModelMesh& mesh : m.meshes)
        for (const Mat4& ib : mesh.inverseBinds)
            out.affineBinds = out.affineBinds && ib.m[0][3] == 0 && ib.m[1][3] == 0 && ib.m[2][3] == 0 && ib.m[3][3] == 1;
    out.skinOf.resize(m.meshes.size());
    for (size_t k = 0; k < m.meshes.size(); ++k) {
        out.skinOf[k] = static_cast<int>(k);
        if (!m.meshes[k].skinned()) continue;
        for (size_t j = 0; j < k; ++j)
            if (out.skinOf[j] == static_cast<int>(j) && m.meshes[j].skinned() && SameSkin(m.meshes[j], m.meshes[k])) {
                out.skinOf[k] = static_cast<int>(j);
                break;
            }
    }
    return out;
}

const ModelReach& ReachOf(const ModelAssetRef& model) {
    // Few models exist; an entry whose model is gone is measured again for the next one there.
    static std::vector<std::pair<const ModelAsset*, ModelReach>> known;
    for (auto& [ptr, r] : known)
        if (ptr == model.get()) {
            if (r.model.lock() != model) {
                r = Measure(*model);
                r.model = model;
            }
            return r;
        }
    ModelReach r = Measure(*model);
    r.model = model;
    known.emplace_back(model.get(), r);
    return known.back().second;
}

}  // namespace

void SkinnedMeshRenderer::MeasureModel() {
    // The same model object as last time (by owner, so a new model at a freed one's address is
    // not taken for it).
    if (!boundsOf_.owner_before(model) && !model.owner_before(boundsOf_) && !boundsOf_.expired()) return;
    boundsOf_ = model;
    const ModelReach& r = ReachOf(model);
    reach_ = r.reach;
    affineBinds_ = r.affineBinds;
    skinOf_ = r.skinOf;
    drawn_.clear();  // the mesh names are looked up in this model again
    posed_ = false;
}

bool SkinnedMeshRenderer::ModelBounds(Bounds& out) {
    const ModelAsset& m = *model;
    MeasureModel();
    if (m.meshes.empty()) return false;
    Animator* anim = PoseSource();
    if (anim && anim->skeleton != m.skeleton) anim = nullptr;
    const Mat4& space = anim ? anim->transform().localToWorldMatrix() : transform().localToWorldMatrix();
    float scale = 0;
    for (int c = 0; c < 3; ++c) scale = std::max(scale, Vec3{space.m[c][0], space.m[c][1], space.m[c][2]}.Magnitude());
    out = {{space.m[3][0], space.m[3][1], space.m[3][2]}, Vec3::One() * (reach_ * scale)};
    return true;
}

// The model's meshes posed: rigid parts on their bones' matrices, skinned meshes in the
// skeleton's frame with their joints' matrices. Placed where the object is now, in the pose of
// the last frame the body was posed in.
void SkinnedMeshRenderer::CollectModel(RenderFrame& frame) {
    const ModelAsset& m = *model;
    MeasureModel();
    frame.KeepAlive(model);
    // Which of the model's meshes this renderer draws, looked up when the names change.
    if (meshes != filterFor_ || drawn_.size() != m.meshes.size()) {
        filterFor_ = meshes;
        drawn_.assign(m.meshes.size(), meshes.empty());
        for (size_t k = 0; k < m.meshes.size(); ++k)
            if (!meshes.empty()) drawn_[k] = std::find(meshes.begin(), meshes.end(), m.meshes[k].name) != meshes.end();
        posed_ = false;  // the joints kept are those of other meshes
    }
    Animator* anim = PoseSource();
    if (anim && anim->skeleton != m.skeleton) anim = nullptr;  // another body's animator
    space_ = anim ? anim->transform().localToWorldMatrix() : transform().localToWorldMatrix();
    if (PoseDue(frame, anim)) Repose(anim);
    const int32_t firstJoint = static_cast<int32_t>(frame.joints.size());
    frame.joints.insert(frame.joints.end(), joints_.begin(), joints_.end());
    // Skinned meshes all stand in the model's frame: one normal matrix for them.
    const NormalMatrix spaceNormal = joints_.empty() ? NormalMatrix{} : NormalMatrix::Of(space_);
    for (size_t k = 0; k < m.meshes.size(); ++k) {
        if (!drawn_[k]) continue;
        const ModelMesh& mesh = m.meshes[k];
        MeshDraw d;
        d.custom = &mesh;
        d.castShadows = castShadows;
        const ModelMaterial* mm = mesh.material >= 0 ? &m.materials[static_cast<size_t>(mesh.material)] : nullptr;
        d.material.color = mm ? mm->baseColor : Color{0.6f, 0.6f, 0.6f, 1.0f};
        d.material.emissive = mm && mm->emissive ? 1 : 0;
        if (material && (!mm || mm->name == "Body" || m.standIn)) {
            d.material.color = material->color;
            d.material.emissive = material->emissive ? 1 : 0;
        }
        if (mesh.skinned()) {
            d.model = space_;
            d.normal = spaceNormal;
            d.firstJoint = firstJoint + jointsOf_[static_cast<size_t>(skinOf_[k])];
        } else {
            const int b = mesh.bone;
            d.model = b >= 0 && b < static_cast<int>(bones_.size()) ? space_.MultiplyAffine(bones_[static_cast<size_t>(b)]) : space_;
            d.normal = NormalMatrix::Of(d.model);
        }
        frame.meshes.push_back(d);
    }
}

bool SkinnedMeshRenderer::WorldBounds(Bounds& out) {
    if (model) return ModelBounds(out);
    RefreshLocal();
    const Transform& t = transform();
    const uint32_t version = t.worldVersion();
    if (version != cachedVersion_) {
        cachedVersion_ = version;
        drawsFresh_ = false;  // the parts are placed when the body is in view
        bounds_ = localBounds_.Transformed(t.localToWorldMatrix());
    }
    out = bounds_;
    return true;
}

void SkinnedMeshRenderer::Collect(RenderFrame& frame) {
    if (model) {
        CollectModel(frame);
        return;
    }
    if (!drawsFresh_) {
        drawsFresh_ = true;
        const Mat4& world = transform().localToWorldMatrix();
        draws_.resize(partLocal_.size());
        for (size_t i = 0; i < partLocal_.size(); ++i) {
            MeshDraw& d = draws_[i];
            d.mesh = partMesh_[i];
            d.model = world.MultiplyAffine(partLocal_[i]);
            d.normal = NormalMatrix::Of(d.model);
        }
    }
    const DrawMaterial m = Shading();
    for (MeshDraw d : draws_) {
        d.material = m;
        d.castShadows = castShadows;
        frame.meshes.push_back(d);
    }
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

bool LineRenderer::WorldBounds(Bounds& out) {
    if (positionCount() < 2) return false;
    world_ = WorldPositions();
    Vec3 lo = world_[0], hi = world_[0];
    for (const Vec3& p : world_)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const float half = std::max(width, 0.0f) * 0.5f;
    out = Bounds::FromMinMax(lo - Vec3::One() * half, hi + Vec3::One() * half);
    return true;
}

void LineRenderer::Collect(RenderFrame& frame) {
    Color c = color;
    if (material) c = {c.r * material->color.r, c.g * material->color.g, c.b * material->color.b, c.a * material->color.a};
    frame.lines.push_back({world_, width, c});
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().TransformPoint(p));
    return out;
}

}  // namespace engine
