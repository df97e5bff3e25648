// Humanoid: the skeleton, looks and clips of the game's two-legged bodies (the four playable
// robots and the brawlers, the boss and the gunner).
#pragma once

#include <functional>
#include <string>

#include "tools/assetgen/GltfWriter.h"

namespace assetgen {

// Measures of a humanoid, metres.
struct Build {
    float upperLeg = 0.44f, lowerLeg = 0.42f;
    float spine = 0.14f, chest = 0.22f, neck = 0.3f;
    float shoulderX = 0.27f, shoulderY = 0.24f, upperArm = 0.3f, lowerArm = 0.28f, hipX = 0.12f;
    float bulk = 1.0f;  // widths of the armour
    float hipHeight() const { return upperLeg + lowerLeg + 0.1f; }
};

// Bone indices of a humanoid skeleton (0 left, 1 right).
struct Bones {
    int root, hips, spine, chest, neck, head;
    int upperArm[2], lowerArm[2], hand[2], upperLeg[2], lowerLeg[2], foot[2];
};

Bones AddHumanoidSkeleton(engine::Skeleton& sk, const Build& b);

// A pose as Euler angles per bone (degrees) and a hip offset. Limb conventions (left-handed,
// limbs hanging down): negative X swings a limb forward; positive X on a lower leg bends the
// knee, negative X on a lower arm bends the elbow; negative Z lifts the left arm sideways and
// positive Z the right one. A root turned +90° about X lies face down, head forward.
struct HPose {
    engine::Vec3 rootPos{}, root{}, hipsPos{}, hips{}, spine{}, chest{}, neck{}, head{};
    engine::Vec3 upperArm[2], lowerArm[2], hand[2], upperLeg[2], lowerLeg[2], foot[2];
};

// Arms a little out from the body, elbows soft: every pose starts here.
HPose BasePose();
// The skeleton's local pose for `p`.
engine::Pose ToPose(const engine::Skeleton& sk, const Bones& o, const Build& b, const HPose& p);
// Keys of every humanoid bone at `times` (seconds) from `poses`, into `clip`.
void AddPoseKeys(engine::AnimationClip& clip, const engine::Skeleton& sk, const Bones& o, const Build& b,
                 const std::vector<float>& times, const std::vector<HPose>& poses,
                 engine::KeyInterpolation interp = engine::KeyInterpolation::Linear);
// The robot's part of the transformation, robot (0) to car (1): it crouches, dives forward and
// lies face down along the car's length, `lie` the root's place then, arms along its sides.
HPose TransformationFold(float u, const engine::Vec3& lie);

// The clips every hero robot needs.
void AddHeroClips(Body& body, const Bones& bones, const Build& b);
// The melee enemy's clips; with `gunner` its attacks hold a rifle and fire it.
void AddEnemyClips(Body& body, const Bones& bones, const Build& b, bool gunner);

}  // namespace assetgen
