/*
 * Builds quaternion rotations from angles, axes and directions, reads them back as Euler angles,
 * and supplies matrix products, projections, a damped spring and box transforms. The rotation
 * builders rest on each other: Euler multiplies three AngleAxis turns, and LookRotation uses
 * FromBasis, or FromToRotation when forward and up are parallel. A zero-length direction or axis
 * gives the identity rotation instead of a division by zero. Nothing is kept between calls;
 * SmoothDamp's velocity belongs to the caller.
 */
#include "engine/core/Math.h"

namespace engine {

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    float d = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * kRad2Deg;
}

// The axis decides only the sign, not the size. From +Z to +X the cross product is +Y, so about +Y
// the result is +90, and about -Y it is -90. Opposite directions have a zero cross product and
// give +180.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float unsignedAngle = Angle(from, to);
    float s = Dot(axis, Cross(from, to));
    return s < 0 ? -unsignedAngle : unsignedAngle;
}

Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = axis.Normalized();
    if (n.SqrMagnitude() < kEpsilon) return Identity();
    // A quaternion holds the half angle, because applying it to a vector multiplies by it twice.
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

// The rightmost factor acts first, which gives the order Z, X, Y.
Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Vec3 Quat::operator*(const Vec3& v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    // The shortcut holds for unit quaternions only; the length is not corrected here.
    Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
}

Quat Quat::Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n < 1e-12f) return Identity();
    // Dividing the conjugate by the squared length also inverts quaternions that are not of unit
    // length.
    return {-x / n, -y / n, -z / n, w / n};
}

namespace {

// Rotation matrix element (row r, column c) of a unit quaternion.
struct RotMatrix {
    // Indexed [row][column], the opposite of Mat4's m[col][row].
    float m[3][3];
    explicit RotMatrix(const Quat& q) {
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        m[0][0] = 1 - 2 * (yy + zz); m[0][1] = 2 * (xy - wz);     m[0][2] = 2 * (xz + wy);
        m[1][0] = 2 * (xy + wz);     m[1][1] = 1 - 2 * (xx + zz); m[1][2] = 2 * (yz - wx);
        m[2][0] = 2 * (xz - wy);     m[2][1] = 2 * (yz + wx);     m[2][2] = 1 - 2 * (xx + yy);
    }
};

Quat FromBasis(const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis) {
    // Matrix with columns x, y, z.
    float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is well away from zero, so the division by s
    // stays accurate. For the identity basis the trace is 3, s is 4 and w comes out as 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself, which would leave the range [0,
    // 360). So -90 becomes 270, but -0.00001 becomes 0.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

}  // namespace

Vec3 Quat::EulerAngles() const {
    RotMatrix r(Normalized());
    // For the order Y * X * Z, this matrix element is minus the sine of the X angle. The other two
    // angles come from pairs that share the factor cos(x), which atan2 cancels. Near 90 degrees of
    // X that factor vanishes, hence the separate branch.
    float sx = std::clamp(-r.m[1][2], -1.0f, 1.0f);
    float xr, yr, zr;
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: fold roll into yaw.
        xr = std::asin(sx);
        zr = 0.0f;
        yr = std::atan2(-r.m[2][0], r.m[0][0]);
    } else {
        xr = std::asin(sx);
        yr = std::atan2(r.m[0][2], r.m[2][2]);
        zr = std::atan2(r.m[1][0], r.m[1][1]);
    }
    return {Wrap360(xr * kRad2Deg), Wrap360(yr * kRad2Deg), Wrap360(zr * kRad2Deg)};
}

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 z = forward.Normalized();
    if (z.SqrMagnitude() < kEpsilon) return Identity();
    // This operand order gives +X for up = +Y and forward = +Z. Since y is then rebuilt from z and
    // x, `up` need not be perpendicular to `forward`.
    Vec3 x = Cross(up, z);
    // Looking straight along `up` leaves the roll open: take the shortest turn from +Z.
    if (x.SqrMagnitude() < 1e-10f) return FromToRotation(Vec3::Forward(), z);
    x = x.Normalized();
    Vec3 y = Cross(z, x);
    return FromBasis(x, y, z);
}

Quat Quat::FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    if (a.SqrMagnitude() < kEpsilon || b.SqrMagnitude() < kEpsilon) return Identity();
    float d = Dot(a, b);
    if (d > 1.0f - 1e-6f) return Identity();
    // For opposite directions both the cross product and 1 + d vanish, so any perpendicular axis
    // serves for a half turn. +Y replaces +X in finding one when `a` lies along X.
    if (d < -1.0f + 1e-6f) {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    // Normalising (cross, 1 + dot) halves the angle without trigonometry. At 90 degrees the vector
    // part has length 1 and w is 1, so both scale to 0.707, the sine and cosine of 45 degrees.
    Quat q{c.x, c.y, c.z, 1.0f + d};
    return q.Normalized();
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    d = std::min(d, 1.0f);
    // Angles below about 0.16 degrees read as 0, and RotateTowards then returns its target
    // exactly.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Quat b = bIn;
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {
        // Negating b keeps its rotation but makes the blend take the shorter way round.
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations sin(theta) approaches zero, so a normalised straight blend
    // replaces the division by it.
    if (cosTheta > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle < 1e-4f) return to;
    // With 90 degrees to go and maxDegrees 30, t is 1/3. Slerp clamps t at 0, so a negative limit
    // leaves `from` in place.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
    // Left-handed view space (+Z into the screen) to OpenGL clip space.
    float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    Mat4 p;
    p.m[0][0] = f / aspect; p.m[1][1] = f;
    // The 1 copies view z into w for the perspective divide. With near 1 and far 3, depth is (2z -
    // 3) / z, which gives -1 at z = 1 and +1 at z = 3.
    p.m[2][2] = (farZ + nearZ) / (farZ - nearZ); p.m[2][3] = 1.0f;
    p.m[3][2] = -2.0f * farZ * nearZ / (farZ - nearZ); p.m[3][3] = 0.0f;
    return p;
}

Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    // Each range maps onto [-1, 1]: with l = 0 and r = 800, x = 0 lands on -1 and x = 800 on +1.
    o.m[0][0] = 2 / (r - l); o.m[1][1] = 2 / (t - b); o.m[2][2] = 2 / (f - n);
    o.m[3][0] = -(r + l) / (r - l); o.m[3][1] = -(t + b) / (t - b); o.m[3][2] = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Applied to a point, the product performs `o` first and this matrix second.
            for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
            r.m[c][row] = s;
        }
    return r;
}

// There is no divide by w, so this suits affine matrices and not the result of Perspective.
Vec3 Mat4::MultiplyPoint(const Vec3& p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out the translation column, as directions and offsets need.
Vec3 Mat4::MultiplyVector(const Vec3& v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Mat4 Mat4::InverseAffine() const {
    // Inverse of the upper 3x3 by cofactors, then the translation.
    const float a = m[0][0], b = m[1][0], c = m[2][0];
    const float d = m[0][1], e = m[1][1], f = m[2][1];
    const float g = m[0][2], h = m[1][2], i = m[2][2];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Mat4 r;
    // A matrix that cannot be inverted, such as one with a zero scale on an axis, yields the
    // identity.
    if (std::fabs(det) < 1e-12f) return r;
    float inv = 1.0f / det;
    r.m[0][0] = (e * i - f * h) * inv; r.m[1][0] = (c * h - b * i) * inv; r.m[2][0] = (b * f - c * e) * inv;
    r.m[0][1] = (f * g - d * i) * inv; r.m[1][1] = (a * i - c * g) * inv; r.m[2][1] = (c * d - a * f) * inv;
    r.m[0][2] = (d * h - e * g) * inv; r.m[1][2] = (b * g - a * h) * inv; r.m[2][2] = (a * e - b * d) * inv;
    Vec3 t{m[3][0], m[3][1], m[3][2]};
    // Undoing x' = A x + t gives x = A⁻¹ x' - A⁻¹ t, so the translation passes through the
    // inverted 3x3 part before it is negated.
    Vec3 it = r.MultiplyVector(t);
    r.m[3][0] = -it.x; r.m[3][1] = -it.y; r.m[3][2] = -it.z;
    return r;
}

namespace math {
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x without calling an exponential: at x = 1 it gives 1 / 2.715 = 0.368.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Do not overshoot.
    if ((target - current > 0.0f) == (output > target)) {
        // Reached when the output passed the target on the side it was heading for: going from 0
        // to 10, an output of 10.2 makes both comparisons true and is pulled back to 10.
        output = target;
        velocity = deltaTime > 0 ? (output - target) / deltaTime : 0.0f;
    }
    return output;
}
}  // namespace math

}  // namespace engine

namespace engine {

Bounds Bounds::Union(const Bounds& o) const {
    Vec3 a = min(), b = max(), c = o.min(), d = o.max();
    return FromMinMax({std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z)},
                      {std::max(b.x, d.x), std::max(b.y, d.y), std::max(b.z, d.z)});
}

Bounds Bounds::Transformed(const Mat4& m) const {
    // The centre moves as a point; each extent spreads over the axes by the matrix's magnitudes.
    Bounds r;
    r.center = m.MultiplyPoint(center);
    // Absolute values keep the extents positive and the box large enough for each corner. A
    // unit-extent box turned 45 degrees about Y grows to 1.414 in x and z and stays 1 in y.
    for (int row = 0; row < 3; ++row)
        r.extents[row] = std::fabs(m.m[0][row]) * extents.x + std::fabs(m.m[1][row]) * extents.y +
                         std::fabs(m.m[2][row]) * extents.z;
    return r;
}

}  // namespace engine
