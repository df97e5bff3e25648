/*
 * Looks up parts of a model by name, hands out mesh ids, and builds two things from plain numbers:
 * a box to draw in place of a model, and vertex normals. StandIn puts together a whole asset with
 * one bone, one material and one mesh, and gets its normals from ComputeNormals, which the glTF
 * loader also calls for meshes without normals.
 */
#include "engine/assets/ModelAsset.h"

#include <atomic>

namespace engine {

AnimationClipRef ModelAsset::FindClip(std::string_view name) const {
    for (const AnimationClipRef& c : clips)
        if (c && c->name == name) return c;
    return nullptr;
}

int ModelAsset::FindMaterial(std::string_view name) const {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == name) return static_cast<int>(i);
    return -1;
}

uint64_t ModelAsset::NextMeshId() {
    // Starts at 1, leaving 0 for a ModelMesh that has not been given an id. The counter is atomic,
    // so two threads cannot draw the same number.
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::shared_ptr<ModelAsset> ModelAsset::StandIn(std::string path) {
    auto m = std::make_shared<ModelAsset>();
    m->path = std::move(path);
    m->standIn = true;
    m->skeleton->Add("Root", -1, Vec3::Zero());
    m->skeleton->ComputeInverseBind();
    m->materials.push_back({"StandIn", {1.0f, 0.1f, 0.75f, 1.0f}, false});
    ModelMesh box;
    box.name = "StandIn";
    box.id = NextMeshId();
    box.material = 0;
    box.bone = 0;
    const float hx = 0.3f, hy = 1.8f, hz = 0.2f;
    // Six faces, four corners each, wound counter-clockwise seen from outside.
    const float faces[6][4][3] = {
        {{hx, 0, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {hx, 0, hz}},
        {{-hx, 0, hz}, {-hx, hy, hz}, {-hx, hy, -hz}, {-hx, 0, -hz}},
        {{-hx, hy, -hz}, {-hx, hy, hz}, {hx, hy, hz}, {hx, hy, -hz}},
        {{-hx, 0, hz}, {-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}},
        {{hx, 0, hz}, {hx, hy, hz}, {-hx, hy, hz}, {-hx, 0, hz}},
        {{-hx, 0, -hz}, {-hx, hy, -hz}, {hx, hy, -hz}, {hx, 0, -hz}},
    };
    for (const auto& f : faces) {
        // Each face brings its own four corners, so normals are not blended across the box's
        // edges. The second face has base 4 and triangles 4, 5, 6 and 4, 6, 7.
        const uint32_t base = static_cast<uint32_t>(box.positions.size() / 3);
        for (const auto& v : f) box.positions.insert(box.positions.end(), {v[0], v[1], v[2]});
        box.indices.insert(box.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    box.normals = ComputeNormals(box.positions, box.indices);
    m->meshes.push_back(std::move(box));
    return m;
}

std::vector<float> ComputeNormals(const std::vector<float>& p, const std::vector<uint32_t>& idx) {
    std::vector<float> n(p.size(), 0.0f);
    const size_t verts = p.size() / 3;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a >= verts || b >= verts || c >= verts) continue;
        const Vec3 pa{p[a * 3], p[a * 3 + 1], p[a * 3 + 2]};
        const Vec3 pb{p[b * 3], p[b * 3 + 1], p[b * 3 + 2]};
        const Vec3 pc{p[c * 3], p[c * 3 + 1], p[c * 3 + 2]};
        // The cross product is twice the triangle's area long, so adding it unscaled gives larger
        // faces more weight.
        const Vec3 f = Cross(pb - pa, pc - pa);
        for (uint32_t v : {a, b, c}) {
            n[v * 3] += f.x;
            n[v * 3 + 1] += f.y;
            n[v * 3 + 2] += f.z;
        }
    }
    for (size_t v = 0; v < verts; ++v) {
        Vec3 d{n[v * 3], n[v * 3 + 1], n[v * 3 + 2]};
        const float len = d.Magnitude();
        // A vertex that no triangle uses, or only flat ones, has a sum near zero; Up avoids
        // dividing by it.
        d = len > 1e-12f ? d / len : Vec3::Up();
        n[v * 3] = d.x, n[v * 3 + 1] = d.y, n[v * 3 + 2] = d.z;
    }
    return n;
}

}  // namespace engine
