#include "engine/render/DrawPlan.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine {

namespace {

void Fill(InstanceRecord& r, const MeshDraw& d) {
    std::memcpy(r.model, &d.model.m[0][0], sizeof r.model);
    std::memcpy(r.normal, d.normal.m, sizeof r.normal);
    const DrawMaterial& m = d.material;
    r.color[0] = m.color.r, r.color[1] = m.color.g, r.color[2] = m.color.b, r.color[3] = m.color.a;
    r.patternColor[0] = m.patternColor.r, r.patternColor[1] = m.patternColor.g;
    r.patternColor[2] = m.patternColor.b, r.patternColor[3] = m.patternColor.a;
    r.texture[0] = m.texScale.x, r.texture[1] = m.texScale.y, r.texture[2] = m.texOffset.x, r.texture[3] = m.texOffset.y;
    r.flags[0] = static_cast<float>(m.pattern);
    r.flags[1] = static_cast<float>(m.emissive);
}

}  // namespace

void DrawPlan::Build(const RenderFrame& f) {
    sky = f.hasCamera && f.skybox;
    instances.clear();
    batches.clear();
    unlit.clear();
    ui.clear();
    if (f.hasCamera) {
        BuildMeshes(f);
        BuildUnlit(f);
    }
    BuildUI(f);
}

int DrawPlan::drawCalls() const {
    return (sky ? 1 : 0) + static_cast<int>(batches.size()) + (unlit.empty() ? 0 : 1) + (ui.empty() ? 0 : 1);
}

void DrawPlan::BuildMeshes(const RenderFrame& f) {
    // Cube particles: small boxes in their colour, unlit, opaque (faint ones are left out).
    cubes_.clear();
    for (const ParticleDraw& p : f.particles) {
        if (!p.cube || p.color.a <= 0.05f) continue;
        MeshDraw d;
        d.mesh = PrimitiveType::Box;
        d.model = Mat4::TRS(p.position, Quat::Identity(), Vec3::One() * p.size);
        d.normal = NormalMatrix::Of(d.model);
        d.material.color = {p.color.r, p.color.g, p.color.b, 1.0f};
        d.material.emissive = 1;
        cubes_.push_back(d);
    }

    // Opaque instances by mesh (a counting sort keeps the frame's order within a mesh).
    std::array<uint32_t, kPrimitiveTypeCount> counts{};
    transparent_.clear();
    for (const MeshDraw& d : f.meshes) {
        if (d.material.opaque())
            ++counts[static_cast<size_t>(d.mesh)];
        else
            transparent_.push_back(&d);
    }
    counts[static_cast<size_t>(PrimitiveType::Box)] += static_cast<uint32_t>(cubes_.size());
    std::array<uint32_t, kPrimitiveTypeCount> next{};
    uint32_t opaque = 0;
    for (int t = 0; t < kPrimitiveTypeCount; ++t) {
        const uint32_t n = counts[static_cast<size_t>(t)];
        if (n == 0) continue;
        next[static_cast<size_t>(t)] = opaque;
        batches.push_back({static_cast<PrimitiveType>(t), opaque, n, false});
        opaque += n;
    }
    instances.resize(opaque + transparent_.size());
    for (const MeshDraw& d : f.meshes)
        if (d.material.opaque()) Fill(instances[next[static_cast<size_t>(d.mesh)]++], d);
    for (const MeshDraw& d : cubes_) Fill(instances[next[static_cast<size_t>(PrimitiveType::Box)]++], d);
    if (!batching) {
        // The frame's own order, one call each: meshes, then cube particles.
        batches.clear();
        uint32_t at = 0;
        for (const MeshDraw& d : f.meshes)
            if (d.material.opaque()) {
                batches.push_back({d.mesh, at, 1, false});
                Fill(instances[at++], d);
            }
        for (const MeshDraw& d : cubes_) {
            batches.push_back({d.mesh, at, 1, false});
            Fill(instances[at++], d);
        }
    }

    if (transparent_.empty()) return;
    // Far to near, so nearer surfaces blend over farther ones.
    auto dist = [&](const MeshDraw* d) {
        Vec3 c{d->model.m[3][0], d->model.m[3][1], d->model.m[3][2]};
        return (c - f.cameraPosition).SqrMagnitude();
    };
    std::sort(transparent_.begin(), transparent_.end(), [&](auto* a, auto* b) { return dist(a) > dist(b); });
    uint32_t at = opaque;
    for (const MeshDraw* d : transparent_) {
        if (!batching || batches.empty() || !batches.back().transparent || batches.back().mesh != d->mesh)
            batches.push_back({d->mesh, at, 0, true});
        ++batches.back().count;
        Fill(instances[at++], *d);
    }
}

void DrawPlan::BuildUnlit(const RenderFrame& f) {
    Vec3 right{f.view.m[0][0], f.view.m[1][0], f.view.m[2][0]};
    Vec3 up{f.view.m[0][1], f.view.m[1][1], f.view.m[2][1]};
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, bool round) {
        float r = round ? 1.0f : 0.0f;
        UnlitVertex va{a.x, a.y, a.z, col.r, col.g, col.b, col.a, 0, 0, r};
        UnlitVertex vb{b.x, b.y, b.z, col.r, col.g, col.b, col.a, 0, 1, r};
        UnlitVertex vc{c.x, c.y, c.z, col.r, col.g, col.b, col.a, 1, 1, r};
        UnlitVertex vd{d.x, d.y, d.z, col.r, col.g, col.b, col.a, 1, 0, r};
        unlit.insert(unlit.end(), {va, vb, vc, va, vc, vd});
    };
    for (const LineDraw& l : f.lines) {
        float hw = std::max(l.width, 0.001f) * 0.5f;
        for (size_t i = 0; i + 1 < l.points.size(); ++i) {
            Vec3 a = l.points[i], b = l.points[i + 1];
            Vec3 dir = b - a;
            Vec3 toCam = f.cameraPosition - (a + b) * 0.5f;
            Vec3 side = Cross(dir, toCam).Normalized();
            if (side.SqrMagnitude() < 0.5f) side = right;
            side *= hw;
            quad(a - side, a + side, b + side, b - side, l.color, false);
        }
    }
    for (const ParticleDraw& p : f.particles) {
        if (p.cube) continue;
        Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        quad(p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u, p.color, true);
    }
}

void DrawPlan::BuildUI(const RenderFrame& f) {
    if (f.ui.empty()) return;
    ui.reserve(f.ui.size() * 6);
    for (const UIQuad& q : f.ui) {
        float kind = static_cast<float>(q.kind), shape = static_cast<float>(q.shape);
        float method = static_cast<float>(q.fillMethod), origin = static_cast<float>(q.fillOrigin);
        float w = q.x1 - q.x0, h = q.y1 - q.y0;
        auto v = [&](float x, float y, float u, float vv) {
            return UIVertex{x, y, u, vv, q.color.r, q.color.g, q.color.b, q.color.a, kind, shape, method, origin,
                            q.fillAmount, w, h};
        };
        UIVertex a, b, c, d;  // bottom-left, top-left, top-right, bottom-right
        if (q.kind == UIQuad::Kind::Glyph) {
            a = v(q.x0, q.y0, q.u0, q.v1);
            b = v(q.x0, q.y1, q.u0, q.v0);
            c = v(q.x1, q.y1, q.u1, q.v0);
            d = v(q.x1, q.y0, q.u1, q.v1);
        } else {
            a = v(q.x0, q.y0, 0, 0);
            b = v(q.x0, q.y1, 0, 1);
            c = v(q.x1, q.y1, 1, 1);
            d = v(q.x1, q.y0, 1, 0);
        }
        ui.insert(ui.end(), {a, b, c, a, c, d});
    }
}

}  // namespace engine
