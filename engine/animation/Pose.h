// Pose: each bone's position, rotation and scale relative to its parent, for one skeleton.
// Clips sample into a pose, the animator blends poses by state and layer weights, and the
// model-space matrices of the last pose are what skinned meshes and attached parts are drawn
// with.
#pragma once

#include <vector>

#include "engine/animation/Skeleton.h"
#include "engine/core/Math.h"

namespace engine {

struct Pose {
    std::vector<Vec3> position;
    std::vector<Quat> rotation;
    std::vector<Vec3> scale;

    int size() const { return static_cast<int>(position.size()); }
    // The skeleton's rest pose.
    void SetRest(const Skeleton& skeleton);
    // this = this + (other - this) * weight for every bone where `mask` is empty or true;
    // rotations take the shorter way and are normalised.
    void BlendTowards(const Pose& other, float weight, const std::vector<bool>* mask = nullptr);
    // Weighted sum start: zero everything (Accumulate adds, Normalize finishes).
    void Zero(int bones);
    void Accumulate(const Pose& other, float weight);
    void Normalize(float totalWeight);
    // Bone matrices relative to the skeleton's root (parents first).
    void ModelMatrices(const Skeleton& skeleton, std::vector<Mat4>& out) const;
};

// Rotation and position of an affine matrix without shear.
Quat RotationOfMatrix(const Mat4& m);
inline Vec3 PositionOfMatrix(const Mat4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// Bends a two-bone chain (upper, lower, end: shoulder, elbow, hand) in model space so that the
// end reaches `target` (as near as the chain's length allows), keeping the bend on the side of
// `hint` when the chain is straight. Changes the local rotations of `upper` and `lower` in `pose`
// by `weight`; `model` must hold the pose's model matrices and is updated for the chain.
void SolveTwoBoneIK(const Skeleton& skeleton, Pose& pose, std::vector<Mat4>& model, int upper, int lower, int end,
                    const Vec3& target, const Vec3& hint, float weight);

}  // namespace engine
