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

// The clips every hero robot needs.
void AddHeroClips(Body& body, const Bones& bones, const Build& b);
// The melee enemy's clips; with `gunner` its attacks hold a rifle and fire it.
void AddEnemyClips(Body& body, const Bones& bones, const Build& b, bool gunner);

}  // namespace assetgen
