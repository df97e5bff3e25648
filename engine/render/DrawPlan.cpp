/*
 * Turns a RenderFrame into instance records, draw batches and vertex lists. Build settles the sky
 * and shadow flags first, because the shadow flag decides how BuildMeshes sorts its draws. Opaque
 * meshes go through a counting sort: one pass counts per bucket and range, running sums give the
 * offsets, and a second pass in the same order writes the records. Transparent meshes follow
 * behind them, sorted by distance. Lines, round particles and UI become plain triangles, and the
 * draw call counts are read from the finished plan.
 */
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
    // -1 marks an instance without joints; built-in meshes get it whatever their firstJoint says.
    r.flags[2] = static_cast<float>(d.custom && d.firstJoint >= 0 ? d.firstJoint : -1);
    r.flags[3] = 0.0f;
}

// Marks a draw that has no slot among the opaque instances.
constexpr uint32_t kNoBucket = ~0u;

// Which range of its batch an opaque instance belongs to: 0 casts a shadow but is out of view,
// 1 casts and is in view, 2 is in view and casts none; -1 neither (left out).
int RangeOf(const MeshDraw& d, bool shadows) {
    const bool casts = shadows && d.castShadows && !d.material.emissive;
    if (casts) return d.inView ? 1 : 0;
    return d.inView ? 2 : -1;
}

}  // namespace

void DrawPlan::Build(const RenderFrame& f) {
    sky = f.hasCamera && f.skybox;
    // A black light turns shadows off, and then the shadow matrix is not recomputed.
    shadows = f.hasCamera && f.shadows && f.lightColor.r + f.lightColor.g + f.lightColor.b > 0.0f;
    if (shadows) shadowViewProjection = ShadowViewProjection(f, &shadowTexelMetres);
    instances.clear();
    batches.clear();
    unlit.clear();
    ui.clear();
    // Without a camera only the UI is built.
    if (f.hasCamera) {
        BuildMeshes(f);
        BuildUnlit(f);
    }
    BuildUI(f);
}

int DrawPlan::shadowDrawCalls() const {
    if (!shadows) return 0;
    int n = 0;
    for (const DrawBatch& b : batches) n += b.shadowCount > 0 ? 1 : 0;
    return n;
}

int DrawPlan::drawCalls() const {
    int n = shadowDrawCalls() + (sky ? 1 : 0) + (unlit.empty() ? 0 : 1) + (ui.empty() ? 0 : 1);
    // A batch that is both in view and casting counts twice, once here and once in
    // shadowDrawCalls().
    for (const DrawBatch& b : batches) n += b.count > 0 ? 1 : 0;
    return n;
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
        // Alpha is forced to 1, as cubes go in with the opaque draws and are never sorted or
        // blended.
        d.material.color = {p.color.r, p.color.g, p.color.b, 1.0f};
        d.material.emissive = 1;
        d.castShadows = false;
        cubes_.push_back(d);
    }

    // Buckets: the built-in meshes first in their order, then models' meshes as they come.
    buckets_.clear();
    customBucket_.clear();
    // Each built-in bucket must sit at the index of its enum value, because bucketFor uses d.mesh
    // as the index.
    for (int t = 0; t < kPrimitiveTypeCount; ++t) buckets_.push_back({static_cast<PrimitiveType>(t), nullptr, {}, {}});
    uint32_t lastCustom = kNoBucket;
    auto bucketFor = [&](const MeshDraw& d) -> uint32_t {
        if (!d.custom) return static_cast<uint32_t>(d.mesh);
        // Instances of one body's meshes come together, and bodies of a kind follow each other.
        if (lastCustom != kNoBucket && buckets_[lastCustom].custom == d.custom) return lastCustom;
        // The size taken here is the index of the bucket pushed on the next line, so nothing may
        // be pushed in between.
        auto [it, added] = customBucket_.try_emplace(d.custom, static_cast<uint32_t>(buckets_.size()));
        if (added) buckets_.push_back({PrimitiveType::Box, d.custom, {}, {}});
        return lastCustom = it->second;
    };
    bucketOf_.clear();
    transparent_.clear();
    auto place = [&](const MeshDraw& d) {
        const int range = RangeOf(d, shadows);
        if (range < 0) {
            // Draws left out still get an entry, because the second pass steps through bucketOf_
            // in lockstep with the draws.
            bucketOf_.push_back(kNoBucket);
            return;
        }
        const uint32_t b = bucketFor(d);
        ++buckets_[b].n[range];
        // Packs bucket and range into one number: bucket 4, range 1 gives 13, and 13 / 3 and 13 %
        // 3 give them back.
        bucketOf_.push_back(b * 3 + static_cast<uint32_t>(range));
    };
    for (const MeshDraw& d : f.meshes) {
        if (d.material.opaque()) {
            place(d);
        } else {
            bucketOf_.push_back(kNoBucket);
            // A transparent mesh out of view is dropped entirely, as it casts no shadow either.
            if (d.inView) transparent_.push_back(&d);
        }
    }
    for (const MeshDraw& d : cubes_) place(d);

    uint32_t opaque = 0;
    // Lays out each bucket's three ranges back to back, with the instances that are both seen and
    // casting in the middle, so the view and shadow draws can share them. Counts 2, 3, 4 starting
    // at 10 give offsets 10, 12, 15: the shadow draw takes 5 from 10, the view draw 7 from 12.
    for (Bucket& b : buckets_)
        for (int r = 0; r < 3; ++r) {
            b.at[r] = opaque;
            opaque += b.n[r];
        }
    instances.resize(opaque + transparent_.size());
    if (batching) {
        // Batches must be made before the filling below, which advances the at[] offsets.
        for (const Bucket& b : buckets_) {
            const uint32_t view = b.n[1] + b.n[2], shadow = b.n[0] + b.n[1];
            if (view + shadow == 0) continue;
            batches.push_back({b.mesh, b.custom, b.at[1], view, b.at[0], shadow, false});
        }
        size_t k = 0;
        auto fill = [&](const MeshDraw& d) {
            const uint32_t slot = bucketOf_[k++];
            if (slot == kNoBucket) return;
            // at[] serves as the write cursor here, so instances keep the frame's order within
            // their range.
            Fill(instances[buckets_[slot / 3].at[slot % 3]++], d);
        };
        for (const MeshDraw& d : f.meshes) fill(d);
        for (const MeshDraw& d : cubes_) fill(d);
    } else {
        // The frame's own order, one call each (and one into the shadow map): meshes, then cube
        // particles.
        uint32_t at = 0;
        size_t k = 0;
        auto single = [&](const MeshDraw& d) {
            const uint32_t slot = bucketOf_[k++];
            if (slot == kNoBucket) return;
            const int range = static_cast<int>(slot % 3);
            // Range 0 draws only into the shadow map, range 1 into both, range 2 only into the
            // view.
            batches.push_back({d.mesh, d.custom, at, range > 0 ? 1u : 0u, at, range < 2 ? 1u : 0u, false});
            Fill(instances[at++], d);
        };
        for (const MeshDraw& d : f.meshes) single(d);
        for (const MeshDraw& d : cubes_) single(d);
    }

    if (transparent_.empty()) return;
    // Far to near, so nearer surfaces blend over farther ones.
    auto dist = [&](const MeshDraw* d) {
        // Takes the translation, so the distance is to the mesh's origin. Squared distances are
        // enough for ordering.
        Vec3 c{d->model.m[3][0], d->model.m[3][1], d->model.m[3][2]};
        return (c - f.cameraPosition).SqrMagnitude();
    };
    std::sort(transparent_.begin(), transparent_.end(), [&](auto* a, auto* b) { return dist(a) > dist(b); });
    uint32_t at = opaque;
    for (const MeshDraw* d : transparent_) {
        DrawBatch* last = batches.empty() ? nullptr : &batches.back();
        // Only neighbours in the sorted order are merged, which keeps the blending order: meshes
        // A, A, B, A make three batches. The transparent check stops the first one from joining an
        // opaque batch.
        if (!batching || !last || !last->transparent || last->mesh != d->mesh || last->custom != d->custom)
            batches.push_back({d->mesh, d->custom, at, 0, at, 0, true});
        ++batches.back().count;
        Fill(instances[at++], *d);
    }
}

void DrawPlan::BuildUnlit(const RenderFrame& f) {
    // The rows of the view matrix's rotation are the camera's right and up axes in world space.
    Vec3 right{f.view.m[0][0], f.view.m[1][0], f.view.m[2][0]};
    Vec3 up{f.view.m[0][1], f.view.m[1][1], f.view.m[2][1]};
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, bool round) {
        float r = round ? 1.0f : 0.0f;
        UnlitVertex va{a.x, a.y, a.z, col.r, col.g, col.b, col.a, 0, 0, r};
        UnlitVertex vb{b.x, b.y, b.z, col.r, col.g, col.b, col.a, 0, 1, r};
        UnlitVertex vc{c.x, c.y, c.z, col.r, col.g, col.b, col.a, 1, 1, r};
        UnlitVertex vd{d.x, d.y, d.z, col.r, col.g, col.b, col.a, 1, 0, r};
        // Two triangles share the diagonal from a to c, so the corners must come in order around
        // the quad.
        unlit.insert(unlit.end(), {va, vb, vc, va, vc, vd});
    };
    for (const LineDraw& l : f.lines) {
        float hw = std::max(l.width, 0.001f) * 0.5f;
        // Written as i + 1 so that an empty line does not wrap the unsigned size; fewer than two
        // points draw nothing.
        for (size_t i = 0; i + 1 < l.points.size(); ++i) {
            Vec3 a = l.points[i], b = l.points[i + 1];
            Vec3 dir = b - a;
            Vec3 toCam = f.cameraPosition - (a + b) * 0.5f;
            Vec3 side = Cross(dir, toCam).Normalized();
            // A proper side has length 1. Below 0.5 there was no usable cross product, as when the
            // segment points straight at the camera or has no length, and the camera's right axis
            // stands in.
            if (side.SqrMagnitude() < 0.5f) side = right;
            side *= hw;
            quad(a - side, a + side, b + side, b - side, l.color, false);
        }
    }
    for (const ParticleDraw& p : f.particles) {
        if (p.cube) continue;
        // Half extents along the camera's axes make the quad face the camera.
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
            // Each vertex repeats the quad's fill settings and its size.
            return UIVertex{x, y, u, vv, q.color.r, q.color.g, q.color.b, q.color.a, kind, shape, method, origin,
                            q.fillAmount, w, h};
        };
        UIVertex a, b, c, d;  // bottom-left, top-left, top-right, bottom-right
        // Glyphs take their v coordinates flipped, with v1 at the y0 edge; other kinds run from 0
        // to 1 across the quad.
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
