/*
 * Fixes the conventions and exactness that the engine's vector, quaternion and matrix code must
 * keep: degrees, a left-handed frame with +Z forward, and Euler turns applied in the order Z, X,
 * Y. Rotations are compared by the angle between them and vectors component by component, within
 * small tolerances. The affine matrix shortcuts are held to exact equality with the general
 * product instead. Edge cases such as zero directions, opposite vectors, gimbal lock and infinite
 * translation are covered next to the ordinary ones.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

#include <limits>

using namespace engine;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Measures the angle between the two rotations in degrees, so different Euler angles that describe
// the same rotation still pass.
void ExpectSameRotation(const Quat& a, const Quat& b, float tolDeg = 0.01f) { EXPECT_LT(Angle(a, b), tolDeg); }

TEST(Math, PositiveYawTurnsForwardTowardRight) {
    ExpectVec(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
    // Positive pitch tips the nose down (toward -Y), as the left-handed convention has it.
    ExpectVec(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down());
    // Positive roll about +Z turns +X toward +Y.
    ExpectVec(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
}

TEST(Math, EulerOrderIsZThenXThenY) {
    Quat q = Quat::Euler(30, 40, 50);
    // In a quaternion product the rightmost factor acts first: roll about Z, then pitch about X,
    // then yaw about Y.
    Quat manual = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) *
                  Quat::AngleAxis(50, Vec3::Forward());
    ExpectSameRotation(q, manual);
}

// Angles are read back in the range from 0 to 360, so -10 returns as 350 and 370 as 10. The
// rotation built from the angles read back must also match the original.
TEST(Math, EulerRoundTripReadsBackInZeroTo360) {
    struct Case { Vec3 in, out; };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{45, 180, 0}, {45, 180, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 e = Quat::Euler(c.in).EulerAngles();
        ExpectVec(e, c.out, 1e-2f);
        ExpectSameRotation(Quat::Euler(e), Quat::Euler(c.in));
    }
    // Gimbal lock: the angles differ but the rotation is the same.
    Quat g = Quat::Euler(90, 30, 20);
    ExpectSameRotation(Quat::Euler(g.EulerAngles()), g, 0.05f);
}

TEST(Math, LookRotationFacesTheDirectionWithUpKept) {
    Quat q = Quat::LookRotation({1, 0, 0});
    ExpectVec(q * Vec3::Forward(), {1, 0, 0});
    ExpectVec(q * Vec3::Up(), {0, 1, 0});
    ExpectVec(q.EulerAngles(), {0, 90, 0}, 1e-2f);
    // Straight down is parallel to the usual up vector, so up cannot settle the roll. Only the
    // forward direction is checked.
    Quat down = Quat::LookRotation({0, -1, 0});
    ExpectVec(down * Vec3::Forward(), {0, -1, 0});
    // A zero direction gives no facing and yields the identity.
    ExpectSameRotation(Quat::LookRotation({0, 0, 0}), Quat::Identity());
}

TEST(Math, FromToRotationTakesOneDirectionOntoAnother) {
    ExpectVec(Quat::FromToRotation(Vec3::Up(), Vec3::Right()) * Vec3::Up(), Vec3::Right());
    // Opposite directions have no single axis of rotation, so only where the vector ends up is
    // checked.
    ExpectVec(Quat::FromToRotation(Vec3::Up(), Vec3::Down()) * Vec3::Up(), Vec3::Down());
    ExpectSameRotation(Quat::FromToRotation(Vec3::Forward(), Vec3::Forward()), Quat::Identity());
    // The second vector is not of unit length, so the result must depend on direction alone.
    EXPECT_NEAR(Angle(Quat::Identity(), Quat::FromToRotation({0, 1, 0}, {1, 1, 0})), 45.0f, 1e-3f);
}

TEST(Math, RotateTowardsStepsByABoundedAngle) {
    Quat from = Quat::Identity(), to = Quat::Euler(0, 90, 0);
    Quat step = RotateTowards(from, to, 5.0f);
    EXPECT_NEAR(Angle(from, step), 5.0f, 1e-3f);
    EXPECT_NEAR(step.EulerAngles().y, 5.0f, 1e-3f);
    // The step of 120 degrees is larger than the 90 that remain, so the result stops at the target
    // and does not overshoot.
    ExpectSameRotation(RotateTowards(from, to, 120.0f), to);
}

TEST(Math, AnglesSignedAndUnsigned) {
    EXPECT_NEAR(Angle(Vec3::Forward(), Vec3::Right()), 90.0f, 1e-4f);
    // The sign is taken about the given axis: a turn from forward to right about up is positive,
    // the same sense as positive yaw.
    EXPECT_NEAR(SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(Vec3::Forward(), Vec3::Left(), Vec3::Up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Vec3::Forward(), Vec3::Back()), 180.0f, 1e-3f);
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(math::Repeat(370.0f, 360.0f), 10.0f);
    // Repeat wraps negative input up into the range, where fmod would keep -10.
    EXPECT_FLOAT_EQ(math::Repeat(-10.0f, 360.0f), 350.0f);
    EXPECT_FLOAT_EQ(math::InverseLerp(10, 20, 15), 0.5f);
    // The raw ratio is (30 - 10) / (20 - 10) = 2, which is clamped to 1.
    EXPECT_FLOAT_EQ(math::InverseLerp(10, 20, 30), 1.0f);
    EXPECT_FLOAT_EQ(math::Clamp(5, 0, 3), 3.0f);
    // Takes the short way across 360: from 350 to 10 is +20, not -340.
    EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20.0f);
    // SmoothDamp keeps its velocity here between calls, so the same variable must be passed each
    // time. The 200 steps cover about 3.3 s, many times the smoothing time of 0.1 s.
    float v = 0;
    float x = 0;
    for (int i = 0; i < 200; ++i) x = math::SmoothDamp(x, 1.0f, v, 0.1f, 1.0f / 60.0f);
    EXPECT_NEAR(x, 1.0f, 1e-3f);
}

TEST(Math, MatrixInverseUndoesTransform) {
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
    Vec3 p{4, -5, 6};
    ExpectVec(m.InverseAffine().MultiplyPoint(m.MultiplyPoint(p)), p);
}

// Element by element (a zero's sign aside, which the general product's leading 0 + ... drops).
bool Same(const Mat4& a, const Mat4& b) {
    // Elements are indexed by column, then row. A NaN is unequal even to itself, so it makes the
    // matrices differ.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(a.m[c][r] == b.m[c][r])) return false;
    return true;
}

TEST(Math, AffineProductMatchesTheFullProductExactly) {
    // Bodies are posed with the affine product and TRS written in place: they must give exactly
    // what the general product and a fresh TRS give, or poses (and pixels) drift.
    struct Case {
        Vec3 t;
        Quat r;
        Vec3 s;
    };
    const Case cases[] = {
        {{1, 2, 3}, Quat::Euler(10, 20, 30), {1, 1, 1}},
        {{-0.3f, 1e4f, 7.25f}, Quat::Euler(170, -95, 3), {2, 0.5f, 3}},
        {{0, 0, 0}, {0.1f, 0.7f, -0.2f, 0.4f}, {1, 1, 1}},  // not unit: TRS normalises
        {{5, -6, 0.001f}, Quat::Euler(0, 180, 0), {-1, 1, 1}},  // mirrored
        {{0.1f, 0.2f, 0.3f}, Quat::Euler(33, 44, 55), {0, 1, 1}},  // flattened
        {{1e-20f, -1e20f, 3}, Quat::Identity(), {1e-3f, 1e3f, 1}},
    };
    // Pairs each case with every case, itself included, giving 36 ordered products.
    for (const Case& a : cases)
        for (const Case& b : cases) {
            const Mat4 ma = Mat4::TRS(a.t, a.r, a.s), mb = Mat4::TRS(b.t, b.r, b.s);
            Mat4 into;
            into.m[0][3] = into.m[3][3] = 42.0f;  // whatever was there is overwritten
            ma.MultiplyAffineInto(mb, into);
            EXPECT_TRUE(Same(ma.MultiplyAffine(mb), ma * mb));
            EXPECT_TRUE(Same(into, ma * mb));
            Mat4 set;
            // A stale value in the last row shows whether SetTRS writes the entire matrix or only
            // the part it computes.
            set.m[1][3] = -7.0f;
            set.SetTRS(b.t, b.r, b.s);
            EXPECT_TRUE(Same(set, mb));
        }
    // An infinite translation leaves the last row alone (the general product would make NaNs).
    const float inf = std::numeric_limits<float>::infinity();
    const Mat4 far = Mat4::TRS({inf, 0, 0}, Quat::Identity(), Vec3::One());
    const Mat4 p = Mat4::TRS({1, 2, 3}, Quat::Euler(0, 90, 0), Vec3::One()).MultiplyAffine(far);
    // The second index is the row, so these two are the ends of the last row, which is 0, 0, 0, 1
    // in an affine matrix.
    EXPECT_EQ(p.m[0][3], 0.0f);
    EXPECT_EQ(p.m[3][3], 1.0f);
}

}  // namespace
