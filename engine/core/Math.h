// Vector and rotation math with the engine's conventions.
//
// Coordinates are left-handed: +Y up, +Z forward, +X right. A positive yaw turns +Z toward +X.
// Euler(x, y, z) in degrees rotates about Z, then X, then Y (q = qY * qX * qZ); Euler angles are
// read back in [0, 360). All angles taken or returned in degrees unless a name says radians.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vec3 Normalized() const {
        float m = Magnitude();
        return m > kEpsilon ? *this / m : Zero();
    }
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(const Vec3& a, const Vec3& b) { return (a - b).Magnitude(); }
// Distance over the ground plane (x and z), heights ignored.
inline float FlatDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
inline Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    float sqr = planeNormal.SqrMagnitude();
    if (sqr < kEpsilon * kEpsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqr);
}
inline Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float m = d.Magnitude();
    if (m <= maxDelta || m < kEpsilon) return target;
    return current + d / m * maxDelta;
}
// Unsigned angle between two directions, in degrees [0, 180].
float Angle(const Vec3& from, const Vec3& to);
// Angle from `from` to `to` seen around `axis`, in degrees (-180, 180]; positive is clockwise
// when looking along the axis (a positive yaw about +Y).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

// RGBA colour, components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    constexpr bool operator==(const Color&) const = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    // Rotation of `degrees` about `axis` (positive turns clockwise looking along the axis).
    static Quat AngleAxis(float degrees, const Vec3& axis);
    // Z, then X, then Y, in degrees.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }
    // Rotation whose +Z looks along `forward` and whose +Y is as close to `up` as possible.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
    // Shortest rotation taking direction `from` onto direction `to`.
    static Quat FromToRotation(const Vec3& from, const Vec3& to);

    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(const Vec3& v) const;
    constexpr bool operator==(const Quat&) const = default;

    Quat Inverse() const;
    Quat Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n < 1e-12f) return Identity();
        return {x / n, y / n, z / n, w / n};
    }
    // Euler angles in degrees, each in [0, 360), such that Euler(result) == *this.
    Vec3 EulerAngles() const;
};

inline float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
Quat Slerp(const Quat& a, const Quat& b, float t);
// Rotates `from` toward `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

inline std::ostream& operator<<(std::ostream& os, const Quat& q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

// Column-major 4x4 matrix (m[col][row]) for the renderer and transform composition.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
        Mat4 out;
        out.SetTRS(t, r, s);
        return out;
    }
    // Writes TRS(t, r, s) over every element (posing writes a matrix per bone this way).
    void SetTRS(const Vec3& t, const Quat& r, const Vec3& s);
    static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    Mat4 operator*(const Mat4& o) const;
    // The product when both matrices are affine (last row 0 0 0 1, as TRS makes them): the same
    // values as operator*, with a quarter of the work left out.
    Mat4 MultiplyAffine(const Mat4& o) const {
        Mat4 r;
        MultiplyAffineInto(o, r);
        return r;
    }
    // MultiplyAffine written into `r` (which must not be this or `o`).
    void MultiplyAffineInto(const Mat4& o, Mat4& r) const;
    Vec3 MultiplyPoint(const Vec3& p) const;
    Vec3 MultiplyVector(const Vec3& v) const;
    Mat4 InverseAffine() const;
};

// Hot in posing (a matrix per bone per pose): kept inline so each call folds into its loop.
inline void Mat4::SetTRS(const Vec3& t, const Quat& rIn, const Vec3& s) {
    const Quat q = rIn.Normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m[0][0] = (1 - 2 * (yy + zz)) * s.x; m[0][1] = 2 * (xy + wz) * s.x;       m[0][2] = 2 * (xz - wy) * s.x;       m[0][3] = 0;
    m[1][0] = 2 * (xy - wz) * s.y;       m[1][1] = (1 - 2 * (xx + zz)) * s.y; m[1][2] = 2 * (yz + wx) * s.y;       m[1][3] = 0;
    m[2][0] = 2 * (xz + wy) * s.z;       m[2][1] = 2 * (yz - wx) * s.z;       m[2][2] = (1 - 2 * (xx + yy)) * s.z; m[2][3] = 0;
    m[3][0] = t.x; m[3][1] = t.y; m[3][2] = t.z; m[3][3] = 1;
}

inline void Mat4::MultiplyAffineInto(const Mat4& o, Mat4& r) const {
    // Each sum in operator*'s order; the terms it adds for the last row (zeros and one) are exact.
#if defined(__GNUC__)
    // A column at a time, four rows in one vector: the same products and sums in the same
    // order as the scalar form below, so the same bits (no fused multiply-add is asked for).
    using V4 = float __attribute__((vector_size(16)));
    using M4 = int32_t __attribute__((vector_size(16)));
    V4 a0, a1, a2, a3;
    std::memcpy(&a0, m[0], sizeof a0);
    std::memcpy(&a1, m[1], sizeof a1);
    std::memcpy(&a2, m[2], sizeof a2);
    std::memcpy(&a3, m[3], sizeof a3);
    // Every column worked out before any is stored: the operands stay in registers.
    const V4 c0 = a0 * o.m[0][0] + a1 * o.m[0][1] + a2 * o.m[0][2];
    const V4 c1 = a0 * o.m[1][0] + a1 * o.m[1][1] + a2 * o.m[1][2];
    const V4 c2 = a0 * o.m[2][0] + a1 * o.m[2][1] + a2 * o.m[2][2];
    const V4 c3 = a0 * o.m[3][0] + a1 * o.m[3][1] + a2 * o.m[3][2] + a3;
    // The last row is 0 0 0 1 whatever the products give (as the scalar form leaves it).
    const M4 keepXYZ = {-1, -1, -1, 0}, one = {0, 0, 0, 0x3f800000};  // 1.0f
    const M4 r0 = (M4)c0 & keepXYZ, r1 = (M4)c1 & keepXYZ, r2 = (M4)c2 & keepXYZ, r3 = ((M4)c3 & keepXYZ) | one;
    std::memcpy(r.m[0], &r0, sizeof r0);
    std::memcpy(r.m[1], &r1, sizeof r1);
    std::memcpy(r.m[2], &r2, sizeof r2);
    std::memcpy(r.m[3], &r3, sizeof r3);
#else
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.m[c][row] = m[0][row] * o.m[c][0] + m[1][row] * o.m[c][1] + m[2][row] * o.m[c][2];
    for (int row = 0; row < 3; ++row)
        r.m[3][row] = m[0][row] * o.m[3][0] + m[1][row] * o.m[3][1] + m[2][row] * o.m[3][2] + m[3][row];
    r.m[0][3] = 0; r.m[1][3] = 0; r.m[2][3] = 0; r.m[3][3] = 1;
#endif
}

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{};
    Vec3 extents{};  // half the size

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    bool Contains(const Vec3& p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        Vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // The smallest box holding both.
    Bounds Union(const Bounds& o) const;
    // The box around this one (in `m`'s source space) carried through the affine matrix `m`.
    Bounds Transformed(const Mat4& m) const;
};

namespace math {
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Wraps t into [0, length).
inline float Repeat(float t, float length) {
    float r = t - std::floor(t / length) * length;
    return std::clamp(r, 0.0f, length);
}
// Shortest difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Critically damped spring toward `target`; `velocity` carries state between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
}  // namespace math

}  // namespace engine
