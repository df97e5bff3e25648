/*
 * Builds one triangle mesh out of simple solids that are appended to shared vertex and index
 * arrays. Each shape works out its corners or rings and passes every point to one routine, which
 * stores position, normal and, for skinned meshes, bone weights, and returns the index the
 * triangles use. The blend pair is state kept between calls, so it has to be set before the shapes
 * it should affect. The finished mesh is handed out as a copy.
 */
#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

using engine::Quat;
using engine::Vec3;

// Bone numbers are narrowed to 8 bits here, so they must lie in 0 to 255. While a blend is set,
// `bone` is ignored unless the range is empty (high <= low), as for a box of zero height; that
// fallback also avoids a division by zero.
uint32_t MeshBuilder::Vertex(const Vec3& p, const Vec3& n, int bone, float low, float high) {
    mesh_.positions.insert(mesh_.positions.end(), {p.x, p.y, p.z});
    mesh_.normals.insert(mesh_.normals.end(), {n.x, n.y, n.z});
    if (skinned_) {
        if (blendLow_ >= 0 && high > low) {
            const float t = std::clamp((p.y - low) / (high - low), 0.0f, 1.0f);
            mesh_.joints.insert(mesh_.joints.end(), {static_cast<uint8_t>(blendLow_), static_cast<uint8_t>(blendHigh_), 0, 0});
            mesh_.weights.insert(mesh_.weights.end(), {1.0f - t, t, 0.0f, 0.0f});
        } else {
            mesh_.joints.insert(mesh_.joints.end(), {static_cast<uint8_t>(bone), 0, 0, 0});
            mesh_.weights.insert(mesh_.weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
    }
    // Positions are flat floats, three per vertex: after the second vertex 6 / 3 - 1 gives index
    // 1.
    return static_cast<uint32_t>(mesh_.positions.size() / 3 - 1);
}

// Stays in force for every later shape until NoBlend or another Blend; a negative `lowBone` turns
// blending off.
MeshBuilder& MeshBuilder::Blend(int lowBone, int highBone) {
    blendLow_ = lowBone;
    blendHigh_ = highBone;
    return *this;
}

MeshBuilder& MeshBuilder::NoBlend() {
    blendLow_ = blendHigh_ = -1;
    return *this;
}

MeshBuilder& MeshBuilder::Box(const Vec3& c, const Vec3& s, int bone, const Vec3& euler, float top) {
    const Quat r = Quat::Euler(euler);
    const Vec3 h = s * 0.5f;
    // Corners: bottom face (y = -h) then top face (scaled by `top`).
    Vec3 k[8];
    // The bits of i choose the signs of x, y and z: i = 6 is -x, +y, +z. The face table below
    // relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f, sz = (i & 4) ? 1.0f : -1.0f;
        const float t = sy > 0 ? top : 1.0f;
        k[i] = c + r * Vec3{sx * h.x * t, sy * h.y, sz * h.z * t};
    }
    // The range overshoots the box by a fifth of its half height, so an upright box keeps some of
    // both bones at its ends: with c.y = 1 and height 0.4 it runs from 0.76 to 1.24, and the
    // bottom at 0.8 gets t = 0.083. It follows the mesh's Y and ignores `euler`.
    const float low = c.y - h.y * 1.2f, high = c.y + h.y * 1.2f;
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {2, 6, 7, 3}, {0, 1, 5, 4}};
    for (const auto& f : faces) {
        Vec3 n = Cross(k[f[1]] - k[f[0]], k[f[2]] - k[f[0]]).Normalized();
        const Vec3 mid = (k[f[0]] + k[f[1]] + k[f[2]] + k[f[3]]) * 0.25f;
        if (Dot(n, mid - c) < 0.0f) n = -n;
        uint32_t v[4];
        // Corners are repeated for each face, 24 vertices per box, so that every face keeps its
        // own flat normal.
        for (int i = 0; i < 4; ++i) v[i] = Vertex(k[f[i]], n, bone, low, high);
        mesh_.indices.insert(mesh_.indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(const Vec3& c, float radius, float height, int bone, const Vec3& euler, int segs,
                                   float topRadius) {
    const Quat r = Quat::Euler(euler);
    // A negative top radius means a straight cylinder, while 0 closes it to a cone.
    const float rt = topRadius < 0 ? radius : topRadius;
    // Twice the cylinder's height, so upright ends blend at t = 0.25 and 0.75.
    const float low = c.y - height, high = c.y + height;
    for (int i = 0; i < segs; ++i) {
        const float a0 = 2 * engine::kPi * i / segs, a1 = 2 * engine::kPi * (i + 1) / segs;
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        const Vec3 b0 = c + r * (d0 * radius - Vec3{0, height * 0.5f, 0}), b1 = c + r * (d1 * radius - Vec3{0, height * 0.5f, 0});
        const Vec3 t0 = c + r * (d0 * rt + Vec3{0, height * 0.5f, 0}), t1 = c + r * (d1 * rt + Vec3{0, height * 0.5f, 0});
        const Vec3 n0 = r * d0, n1 = r * d1;
        uint32_t v0 = Vertex(b0, n0, bone, low, high), v1 = Vertex(t0, n0, bone, low, high);
        uint32_t v2 = Vertex(t1, n1, bone, low, high), v3 = Vertex(b1, n1, bone, low, high);
        mesh_.indices.insert(mesh_.indices.end(), {v0, v1, v2, v0, v2, v3});
        const Vec3 up = r * Vec3::Up();
        const Vec3 ct = c + up * (height * 0.5f), cb = c - up * (height * 0.5f);
        // Caps get vertices of their own because their normals point along the axis, not outwards
        // as on the side.
        uint32_t a = Vertex(ct, up, bone, low, high), b = Vertex(t0, up, bone, low, high), d = Vertex(t1, up, bone, low, high);
        mesh_.indices.insert(mesh_.indices.end(), {a, d, b});
        a = Vertex(cb, -up, bone, low, high), b = Vertex(b0, -up, bone, low, high), d = Vertex(b1, -up, bone, low, high);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, d});
    }
    return *this;
}

MeshBuilder& MeshBuilder::Sphere(const Vec3& c, const Vec3& s, int bone, int segs) {
    const int rings = segs / 2 + 1;
    // The builder may already hold other shapes, so the grid's indices start from here.
    const uint32_t first = static_cast<uint32_t>(mesh_.positions.size() / 3);
    for (int ri = 0; ri <= rings; ++ri) {
        const float phi = engine::kPi * ri / rings;
        // The last column repeats the first, giving segs + 1 vertices per row; with segs = 10 that
        // is 7 rows of 11.
        for (int si = 0; si <= segs; ++si) {
            const float th = 2 * engine::kPi * si / segs;
            const Vec3 n{std::sin(th) * std::sin(phi), std::cos(phi), std::cos(th) * std::sin(phi)};
            Vertex(c + Vec3{n.x * s.x, n.y * s.y, n.z * s.z} * 0.5f, n, bone, c.y - s.y, c.y + s.y);
        }
    }
    for (int ri = 0; ri < rings; ++ri)
        for (int si = 0; si < segs; ++si) {
            const uint32_t a = first + static_cast<uint32_t>(ri * (segs + 1) + si), b = a + static_cast<uint32_t>(segs + 1);
            mesh_.indices.insert(mesh_.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return *this;
}

engine::ModelMesh MeshBuilder::Finish(int jointCount) {
    engine::ModelMesh out = mesh_;
    if (skinned_) {
        // Joint slot j stands for bone j, which lets vertices store bone numbers directly;
        // `jointCount` must therefore exceed the highest bone used.
        for (int j = 0; j < jointCount; ++j) out.jointBones.push_back(j);
        out.inverseBinds.assign(static_cast<size_t>(jointCount), engine::Mat4{});
    }
    return out;
}

}  // namespace assetgen
