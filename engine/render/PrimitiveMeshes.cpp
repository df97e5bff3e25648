/*
 * Generates the built-in meshes from formulas instead of loading them. BuildPrimitiveMesh hands an
 * empty Builder to one shape function, which appends vertices and joins the indices it gets back
 * into triangles, then moves the finished data out. Every shape must keep the clockwise winding
 * described at Quad. PrimitiveBounds does not measure the vertices but states the boxes by hand,
 * so a change to a shape's size has to be made there too.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {

constexpr int kSegments = 24;  // around the Y axis
// Must stay even: RoundBody takes ring kRings / 2 as the equator, where the capsule is split.
constexpr int kRings = 16;     // pole to pole

struct Builder {
    MeshData m;
    uint32_t Vertex(Vec3 p, Vec3 n, float u, float v) {
        // Eight floats per vertex, the number MeshData::vertexCount divides by.
        m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        return static_cast<uint32_t>(m.vertexCount() - 1);
    }
    // Two triangles wound so that, seen from the side the normal points to, they turn clockwise
    // (front faces of a left-handed system).
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { m.indices.insert(m.indices.end(), {a, b, c, a, c, d}); }
};

void Box(Builder& b) {
    struct FaceDef {
        Vec3 n, u, v;
    };
    // In each row the cross product of u and v is -n, which gives the corner order below its
    // clockwise winding. Corners are not shared between faces because each face needs its own
    // normal, making 24 vertices.
    const FaceDef faces[] = {
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const FaceDef& f : faces) {
        Vec3 c = f.n * 0.5f;
        uint32_t i0 = b.Vertex(c - f.u * 0.5f - f.v * 0.5f, f.n, 0, 0);
        uint32_t i1 = b.Vertex(c - f.u * 0.5f + f.v * 0.5f, f.n, 0, 1);
        uint32_t i2 = b.Vertex(c + f.u * 0.5f + f.v * 0.5f, f.n, 1, 1);
        uint32_t i3 = b.Vertex(c + f.u * 0.5f - f.v * 0.5f, f.n, 1, 0);
        b.Quad(i0, i1, i2, i3);
    }
}

// A sphere of radius 0.5 whose upper half is raised by `stretch` and lower half lowered by it
// (stretch 0: sphere; 0.5: the capsule of height 2).
void RoundBody(Builder& b, float stretch) {
    const uint32_t first = static_cast<uint32_t>(b.m.vertexCount());
    for (int r = 0; r <= kRings; ++r) {
        float phi = kPi * static_cast<float>(r) / kRings;  // 0 at the top
        float y = 0.5f * std::cos(phi), ring = 0.5f * std::sin(phi);
        // The equator ring itself goes with the upper half.
        float shift = r <= kRings / 2 ? stretch : -stretch;
        // The last column repeats the first position with u = 1 instead of 0, so the texture does
        // not run backwards across the seam.
        for (int s = 0; s <= kSegments; ++s) {
            float th = 2 * kPi * static_cast<float>(s) / kSegments;
            Vec3 n{std::sin(th) * std::sin(phi), std::cos(phi), std::cos(th) * std::sin(phi)};
            Vec3 p{std::sin(th) * ring, y + shift, std::cos(th) * ring};
            b.Vertex(p, n, static_cast<float>(s) / kSegments, 1.0f - static_cast<float>(r) / kRings);
        }
        // The capsule's straight middle: the equator appears twice, once per half.
        if (stretch > 0 && r == kRings / 2) {
            for (int s = 0; s <= kSegments; ++s) {
                float th = 2 * kPi * static_cast<float>(s) / kSegments;
                Vec3 n{std::sin(th), 0, std::cos(th)};
                b.Vertex({n.x * 0.5f, -stretch, n.z * 0.5f}, n, static_cast<float>(s) / kSegments, 0.5f);
            }
        }
    }
    // The sphere has 17 rings and so 16 rows; the capsule's second equator ring adds one row, its
    // straight wall.
    const int rows = kRings + (stretch > 0 ? 1 : 0);
    const uint32_t stride = kSegments + 1;
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // Vertex a + stride lies one ring below a. At the top pole a and a + 1 coincide, so
            // one triangle of each quad there has no area, yet it still counts in the index total.
            uint32_t a = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            b.Quad(a, a + 1, a + 1 + stride, a + stride);
        }
}

// Side of a cylinder or cone from y0 (radius r0) to y1 (radius r1), with caps where radius > 0.
void Lathe(Builder& b, float y0, float r0, float y1, float r1) {
    // The normal rises by the radius lost per unit of height: 0 for the cylinder, 0.5 / 1 = 0.5
    // for the cone. y1 must be above y0, or the division fails or the winding turns inside out.
    const float slope = (r0 - r1) / (y1 - y0);
    const uint32_t first = static_cast<uint32_t>(b.m.vertexCount());
    for (int s = 0; s <= kSegments; ++s) {
        float th = 2 * kPi * static_cast<float>(s) / kSegments;
        float sx = std::sin(th), cz = std::cos(th);
        Vec3 n = Vec3{sx, slope, cz}.Normalized();
        float u = static_cast<float>(s) / kSegments;
        b.Vertex({sx * r0, y0, cz * r0}, n, u, 0);
        b.Vertex({sx * r1, y1, cz * r1}, n, u, 1);
    }
    for (int s = 0; s < kSegments; ++s) {
        // Vertices alternate bottom and top, so each segment advances by two.
        uint32_t a = first + static_cast<uint32_t>(s) * 2;
        b.Quad(a, a + 1, a + 3, a + 2);
    }
    // Caps get their own ring of vertices, since their flat normals differ from the side's at the
    // same positions. The cone's tip has radius 0 and gets no cap.
    auto cap = [&](float y, float r, float ny) {
        if (r <= 0) return;
        uint32_t centre = b.Vertex({0, y, 0}, {0, ny, 0}, 0.5f, 0.5f);
        uint32_t ring = static_cast<uint32_t>(b.m.vertexCount());
        for (int s = 0; s <= kSegments; ++s) {
            float th = 2 * kPi * static_cast<float>(s) / kSegments;
            b.Vertex({std::sin(th) * r, y, std::cos(th) * r}, {0, ny, 0}, 0.5f + 0.5f * std::sin(th), 0.5f + 0.5f * std::cos(th));
        }
        for (int s = 0; s < kSegments; ++s) {
            uint32_t a = ring + static_cast<uint32_t>(s);
            // The ring runs clockwise seen from above; a cap facing down is seen from below, so
            // its last two indices swap.
            if (ny > 0)
                b.m.indices.insert(b.m.indices.end(), {centre, a, a + 1});
            else
                b.m.indices.insert(b.m.indices.end(), {centre, a + 1, a});
        }
    };
    cap(y1, r1, 1);
    cap(y0, r0, -1);
}

void Plane(Builder& b) {
    const Vec3 n{0, 1, 0};
    uint32_t i0 = b.Vertex({-5, 0, -5}, n, 0, 0);
    uint32_t i1 = b.Vertex({-5, 0, 5}, n, 0, 1);
    uint32_t i2 = b.Vertex({5, 0, 5}, n, 1, 1);
    uint32_t i3 = b.Vertex({5, 0, -5}, n, 1, 0);
    b.Quad(i0, i1, i2, i3);
}

}  // namespace

// A value outside the enum matches no case and yields an empty mesh.
MeshData BuildPrimitiveMesh(PrimitiveType type) {
    Builder b;
    switch (type) {
        case PrimitiveType::Box: Box(b); break;
        case PrimitiveType::Sphere: RoundBody(b, 0.0f); break;
        case PrimitiveType::Capsule: RoundBody(b, 0.5f); break;
        case PrimitiveType::Cylinder: Lathe(b, -1.0f, 0.5f, 1.0f, 0.5f); break;
        case PrimitiveType::Plane: Plane(b); break;
        case PrimitiveType::Cone: Lathe(b, -0.5f, 0.5f, 0.5f, 0.0f); break;
    }
    // b.m is a member, so returning it without the move would copy both vectors.
    return std::move(b.m);
}

// The second vector holds half sizes: the capsule, 2 high, has 1.0 in Y. The plane's box has no
// thickness.
Bounds PrimitiveBounds(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder: return {{0, 0, 0}, {0.5f, 1.0f, 0.5f}};
        case PrimitiveType::Plane: return {{0, 0, 0}, {5.0f, 0.0f, 5.0f}};
        case PrimitiveType::Box:
        case PrimitiveType::Sphere:
        case PrimitiveType::Cone: break;
    }
    return {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
}

}  // namespace engine
