// Skeleton: the bones of a body as data, shared by every Animator that poses it. Bones are
// listed parents first; each has a rest pose relative to its parent and the inverse bind matrix
// that takes a skinned vertex from the mesh's frame into the bone's.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Bone {
    std::string name;
    int parent = -1;  // index of the parent bone, -1 for a root; always below this bone's index
    Vec3 position{};
    Quat rotation = Quat::Identity();
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Mat4 inverseBind;
};

// Bone names of a humanoid body, as the IK chains find them ("L" and "R" for the body's left
// and right).
namespace bones {
inline constexpr const char* kHips = "Hips";
inline constexpr const char* kSpine = "Spine";
inline constexpr const char* kChest = "Chest";
inline constexpr const char* kHead = "Head";
inline constexpr const char* kIKChains[4][3] = {
    {"UpperLeg.L", "LowerLeg.L", "Foot.L"},
    {"UpperLeg.R", "LowerLeg.R", "Foot.R"},
    {"UpperArm.L", "LowerArm.L", "Hand.L"},
    {"UpperArm.R", "LowerArm.R", "Hand.R"},
};
}  // namespace bones

class Skeleton {
public:
    std::vector<Bone> bones;

    int boneCount() const { return static_cast<int>(bones.size()); }
    // Index of the bone, or -1.
    int Find(std::string_view name) const;
    // Adds a bone after its parent and returns its index; the inverse bind comes from the rest
    // pose (call ComputeInverseBind once all bones are in when the rest pose is the bind pose).
    int Add(std::string name, int parent, const Vec3& position, const Quat& rotation = Quat::Identity(),
            const Vec3& scale = Vec3::One());
    // Sets every bone's inverse bind matrix from the rest pose.
    void ComputeInverseBind();
    // Whether bone `b` is `ancestor` or lies below it.
    bool IsUnder(int b, int ancestor) const;
};

}  // namespace engine
