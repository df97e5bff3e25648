/*
 * Stores bones in a flat list in which parents precede their children, so one forward pass can
 * build the rest-pose matrices that ComputeInverseBind inverts.
 */
#include "engine/animation/Skeleton.h"

namespace engine {

int Skeleton::Find(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int Skeleton::Add(std::string name, int parent, const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Bone b;
    b.name = std::move(name);
    // A parent must already be in the list: with three bones present, parent 2 is kept, while 3
    // makes the new bone a root.
    b.parent = parent < static_cast<int>(bones.size()) ? parent : -1;
    b.position = position;
    b.rotation = rotation;
    b.scale = scale;
    bones.push_back(std::move(b));
    return static_cast<int>(bones.size()) - 1;
}

void Skeleton::ComputeInverseBind() {
    std::vector<Mat4> model(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& b = bones[i];
        Mat4 local = Mat4::TRS(b.position, b.rotation, b.scale);
        model[i] = b.parent >= 0 ? model[static_cast<size_t>(b.parent)] * local : local;
        bones[i].inverseBind = model[i].InverseAffine();
    }
}

// Climbs the parent links until it meets `ancestor` or passes a root.
bool Skeleton::IsUnder(int b, int ancestor) const {
    while (b >= 0) {
        if (b == ancestor) return true;
        b = bones[static_cast<size_t>(b)].parent;
    }
    return false;
}

}  // namespace engine
