// Frustum: the six planes of a camera's view volume, for culling boxes before they are drawn.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Frustum {
public:
    // The planes of an OpenGL clip-space matrix (projection * view): what it maps inside
    // -w..w on every axis.
    static Frustum FromMatrix(const Mat4& viewProjection);
    // A frustum every box meets.
    static Frustum Everything() { return Frustum{}; }

    // False only when the box lies wholly outside one plane (conservative: a box near a corner
    // may pass although it is outside).
    bool Intersects(const Bounds& b) const;

private:
    struct Plane {
        Vec3 n;
        float d = 1;  // the default plane has every point in front of it
    };
    Plane planes_[6];
};

inline Frustum Frustum::FromMatrix(const Mat4& m) {
    // Rows of the matrix; each plane is row 3 plus or minus another (Gribb and Hartmann).
    auto row = [&](int r) { return Vec4{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 sums[6] = {
        {r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w}, {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
        {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w}, {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
        {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w}, {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w},
    };
    Frustum f;
    for (int i = 0; i < 6; ++i) f.planes_[i] = {{sums[i].x, sums[i].y, sums[i].z}, sums[i].w};
    return f;
}

inline bool Frustum::Intersects(const Bounds& b) const {
    for (const Plane& p : planes_) {
        const float dist = p.n.x * b.center.x + p.n.y * b.center.y + p.n.z * b.center.z + p.d;
        const float reach = std::fabs(p.n.x) * b.extents.x + std::fabs(p.n.y) * b.extents.y +
                            std::fabs(p.n.z) * b.extents.z;
        if (dist + reach < 0) return false;
    }
    return true;
}

}  // namespace engine
