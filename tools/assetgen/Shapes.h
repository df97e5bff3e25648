// Shapes: meshes of boxes, tapered boxes, cylinders and spheres for the generated bodies, each
// shape weighted to one bone, or blended between two along its height (knees, elbows).
#pragma once

#include <string>

#include "engine/assets/ModelAsset.h"

namespace assetgen {

class MeshBuilder {
public:
    MeshBuilder(std::string name, int material, bool skinned) : skinned_(skinned) {
        mesh_.name = std::move(name);
        mesh_.material = material;
    }
    // Shapes are placed by centre, size and rotation in the mesh's frame (model space for skinned
    // meshes, the bone's frame for rigid ones). `top` scales the +Y face (1: a box).
    MeshBuilder& Box(const engine::Vec3& centre, const engine::Vec3& size, int bone,
                     const engine::Vec3& euler = {}, float top = 1.0f);
    MeshBuilder& Cylinder(const engine::Vec3& centre, float radius, float height, int bone,
                          const engine::Vec3& euler = {}, int segments = 10, float topRadius = -1.0f);
    MeshBuilder& Sphere(const engine::Vec3& centre, const engine::Vec3& size, int bone, int segments = 10);
    // The next shapes blend from `lowBone` at their bottom to `highBone` at their top.
    MeshBuilder& Blend(int lowBone, int highBone);
    MeshBuilder& NoBlend();
    engine::ModelMesh Finish(int jointCount);
    bool empty() const { return mesh_.indices.empty(); }

private:
    uint32_t Vertex(const engine::Vec3& p, const engine::Vec3& n, int bone, float low, float high);
    engine::ModelMesh mesh_;
    bool skinned_;
    int blendLow_ = -1, blendHigh_ = -1;
};

}  // namespace assetgen
