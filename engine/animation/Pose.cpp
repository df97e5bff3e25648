/*
 * Blends skeleton poses, turns them into model-space matrices and bends limbs towards a target.
 * Two poses can be mixed directly with BlendTowards; for a weighted sum of several, call Zero,
 * then Accumulate for each pose, then Normalize with the sum of the weights. ModelMatrices then
 * chains the local transforms from parent to child. SolveTwoBoneIK works on its result, changing
 * two local rotations and refreshing the matrices that depend on them.
 */
#include "engine/animation/Pose.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Quat Scaled(const Quat& q, float k) { return {q.x * k, q.y * k, q.z * k, q.w * k}; }
Quat Added(const Quat& a, const Quat& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Weighted rotations can nearly cancel out, and dividing by such a length would give huge or
// invalid values, so the fallback is used instead.
Quat NormalizedOr(const Quat& q, const Quat& fallback) {
    float n = std::sqrt(Dot(q, q));
    return n > 1e-8f ? Scaled(q, 1.0f / n) : fallback;
}

}  // namespace

// The first three entries of m.m hold the bone's axes, stretched by its scale. Dividing by their
// lengths leaves pure directions; a zero-length axis is left as it is to avoid dividing by zero.
Quat RotationOfMatrix(const Mat4& m) {
    Vec3 x{m.m[0][0], m.m[0][1], m.m[0][2]}, y{m.m[1][0], m.m[1][1], m.m[1][2]}, z{m.m[2][0], m.m[2][1], m.m[2][2]};
    float sx = x.Magnitude(), sy = y.Magnitude(), sz = z.Magnitude();
    if (sx > 0) x = x / sx;
    if (sy > 0) y = y / sy;
    if (sz > 0) z = z / sz;
    return Quat::LookRotation(z, y);
}

namespace {
Vec3 PositionOf(const Mat4& m) { return PositionOfMatrix(m); }
Quat RotationOf(const Mat4& m) { return RotationOfMatrix(m); }

Vec3 SafeNormal(const Vec3& v, const Vec3& fallback) {
    float n = v.Magnitude();
    return n > 1e-6f ? v / n : fallback;
}

float AngleBetween(const Vec3& a, const Vec3& b) {
    // Rounding can push the dot product of unit vectors slightly past 1, where acos returns NaN,
    // hence the clamp. The result is in radians.
    return std::acos(std::clamp(Dot(SafeNormal(a, Vec3::Forward()), SafeNormal(b, Vec3::Forward())), -1.0f, 1.0f));
}
}  // namespace

void Pose::SetRest(const Skeleton& skeleton) {
    const size_t n = skeleton.bones.size();
    position.resize(n);
    rotation.resize(n);
    scale.resize(n);
    for (size_t i = 0; i < n; ++i) {
        position[i] = skeleton.bones[i].position;
        rotation[i] = skeleton.bones[i].rotation;
        scale[i] = skeleton.bones[i].scale;
    }
}

// Only bones present in both poses change. A mask shorter than the pose does not protect the bones
// past its end: they are blended too.
void Pose::BlendTowards(const Pose& other, float weight, const std::vector<bool>* mask) {
    if (weight <= 0.0f) return;
    const size_t n = std::min(position.size(), other.position.size());
    const float w = std::min(weight, 1.0f);
    if (w >= 1.0f) {
        // The whole way: the other pose itself (a layer at full weight, every frame).
        for (size_t i = 0; i < n; ++i) {
            if (mask && i < mask->size() && !(*mask)[i]) continue;
            position[i] = other.position[i];
            scale[i] = other.scale[i];
            rotation[i] = other.rotation[i];
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (mask && i < mask->size() && !(*mask)[i]) continue;
        position[i] = position[i] + (other.position[i] - position[i]) * w;
        scale[i] = scale[i] + (other.scale[i] - scale[i]) * w;
        Quat b = other.rotation[i];
        // q and -q are the same rotation. Flipping one when the dot product is negative makes the
        // blend take the shorter arc.
        if (Dot(rotation[i], b) < 0.0f) b = Scaled(b, -1.0f);
        rotation[i] = NormalizedOr(Added(Scaled(rotation[i], 1.0f - w), Scaled(b, w)), other.rotation[i]);
    }
}

void Pose::Zero(int bones) {
    const size_t n = static_cast<size_t>(std::max(bones, 0));
    position.assign(n, Vec3::Zero());
    scale.assign(n, Vec3::Zero());
    // All-zero quaternions are not rotations; they are only the start of a sum, so the pose is
    // unusable until Accumulate and Normalize have run.
    rotation.assign(n, Quat{0, 0, 0, 0});
}

void Pose::Accumulate(const Pose& other, float weight) {
    const size_t n = std::min(position.size(), other.position.size());
    for (size_t i = 0; i < n; ++i) {
        position[i] += other.position[i] * weight;
        scale[i] += other.scale[i] * weight;
        // Keep every rotation on the hemisphere of the first one added.
        Quat q = other.rotation[i];
        const Quat& acc = rotation[i];
        // The first test skips the flip while the sum is still zero and has no side to compare
        // with.
        if (Dot(acc, acc) > 0.0f && Dot(acc, q) < 0.0f) q = Scaled(q, -1.0f);
        rotation[i] = Added(rotation[i], Scaled(q, weight));
    }
}

// Pass the sum of the weights given to Accumulate: positions 2 and 4 weighted 1 and 3 add up to
// 14, and dividing by 4 gives 3.5. A total of zero or less leaves the pose untouched.
void Pose::Normalize(float totalWeight) {
    if (totalWeight <= 0.0f) return;
    const float inv = 1.0f / totalWeight;
    for (size_t i = 0; i < position.size(); ++i) {
        position[i] *= inv;
        scale[i] *= inv;
        // Rotations need no division by the total, since scaling to unit length removes it.
        rotation[i] = NormalizedOr(rotation[i], Quat::Identity());
    }
}

void Pose::ModelMatrices(const Skeleton& skeleton, std::vector<Mat4>& out) const {
    const size_t n = std::min(skeleton.bones.size(), position.size());
    out.resize(n);
    Mat4 local;
    for (size_t i = 0; i < n; ++i) {
        const int p = skeleton.bones[i].parent;
        // Products of TRS matrices stay affine: the affine product gives the same values faster.
        local.SetTRS(position[i], rotation[i], scale[i]);
        // The parent comes earlier, so its matrix is already computed in this pass and is a
        // different element from the one being written.
        if (p >= 0 && static_cast<size_t>(p) < i) {
            out[static_cast<size_t>(p)].MultiplyAffineInto(local, out[i]);
        } else if (p >= 0) {
            out[i] = out[static_cast<size_t>(p)].MultiplyAffine(local);
        } else {
            out[i] = local;
        }
    }
}

void SolveTwoBoneIK(const Skeleton& skeleton, Pose& pose, std::vector<Mat4>& model, int upper, int lower, int end,
                    const Vec3& target, const Vec3& hint, float weight) {
    const int n = pose.size();
    // Skeleton::Find gives -1 for a missing bone, so a body without this limb is left unchanged.
    if (weight <= 0.0f || upper < 0 || lower < 0 || end < 0 || upper >= n || lower >= n || end >= n) return;
    const Vec3 a = PositionOf(model[static_cast<size_t>(upper)]);
    const Vec3 b = PositionOf(model[static_cast<size_t>(lower)]);
    const Vec3 c = PositionOf(model[static_cast<size_t>(end)]);
    const float lab = Distance(a, b), lcb = Distance(c, b);
    if (lab < 1e-5f || lcb < 1e-5f) return;
    // Keeps the reach just short of the full length, so that a triangle exists and the joint never
    // quite straightens. Two bones of 0.3 with a target 1.0 away reach to 0.59994. The lower bound
    // avoids dividing by zero below.
    const float lat = std::clamp(Distance(target, a), 1e-4f, (lab + lcb) * 0.9999f);

    // Angles now and wanted at the shoulder (between the reach and the upper bone) and the elbow.
    const float acab0 = AngleBetween(c - a, b - a);
    const float babc0 = AngleBetween(a - b, c - b);
    const float acat0 = AngleBetween(c - a, target - a);
    // Law of cosines on the triangle of both bones and the reach. With lab = 3, lcb = 4 and lat =
    // 5, the first cosine is 0.6 (about 53 degrees at the shoulder) and the second 0 (90 degrees
    // at the elbow).
    const float acab1 = std::acos(std::clamp((lcb * lcb - lab * lab - lat * lat) / (-2.0f * lab * lat), -1.0f, 1.0f));
    const float babc1 = std::acos(std::clamp((lat * lat - lab * lab - lcb * lcb) / (-2.0f * lab * lcb), -1.0f, 1.0f));

    // The bend plane: the chain's own, or the hint's when the chain is straight.
    Vec3 bendAxis = Cross(c - a, b - a);
    if (bendAxis.SqrMagnitude() < 1e-10f) bendAxis = Cross(c - a, hint - a);
    bendAxis = SafeNormal(bendAxis, Vec3::Right());
    // When the target is already in line with the end, the cross product vanishes and the bend
    // axis stands in.
    const Vec3 reachAxis = SafeNormal(Cross(c - a, target - a), bendAxis);

    const Quat r0 = Quat::AngleAxis((acab1 - acab0) * kRad2Deg, bendAxis);
    const Quat r1 = Quat::AngleAxis((babc1 - babc0) * kRad2Deg, bendAxis);
    const Quat r2 = Quat::AngleAxis(acat0 * kRad2Deg, reachAxis);

    const Quat ga = RotationOf(model[static_cast<size_t>(upper)]);
    const Quat gb = RotationOf(model[static_cast<size_t>(lower)]);
    const Quat la = pose.rotation[static_cast<size_t>(upper)];
    const Quat lb = pose.rotation[static_cast<size_t>(lower)];
    // r0 sets the shoulder angle first, then r2 swings the whole chain towards the target. Both
    // are model-space turns; wrapping them in ga's inverse and ga expresses them in the bone's own
    // frame, so they can be applied after its local rotation.
    const Quat solvedA = (la * (ga.Inverse() * (r2 * r0) * ga)).Normalized();
    // r1 uses the lower bone's rotation from before the solve; the upper bone's turn then carries
    // it along through the hierarchy.
    const Quat solvedB = (lb * (gb.Inverse() * r1 * gb)).Normalized();
    const float w = std::min(weight, 1.0f);
    pose.rotation[static_cast<size_t>(upper)] = Slerp(la, solvedA, w);
    pose.rotation[static_cast<size_t>(lower)] = Slerp(lb, solvedB, w);

    // Recompute the matrices below the chain's top.
    for (int i = upper; i < n && i < static_cast<int>(model.size()); ++i) {
        if (!skeleton.IsUnder(i, upper)) continue;
        const size_t k = static_cast<size_t>(i);
        Mat4 local = Mat4::TRS(pose.position[k], pose.rotation[k], pose.scale[k]);
        const int p = skeleton.bones[k].parent;
        model[k] = p >= 0 ? model[static_cast<size_t>(p)] * local : local;
    }
}

}  // namespace engine
