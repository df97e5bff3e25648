// A city block for the hero to walk in: a street, buildings it can cling to, an underpass low
// enough that it must crouch, a wall it can walk up, and a landing pad.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace content {

struct HeroCityBlock {
    engine::SceneObject* root = nullptr;
    engine::SceneObject* ground = nullptr;
    engine::SceneObject* underpassCeiling = nullptr;
    engine::SceneObject* walkableWall = nullptr;
    engine::SceneObject* wallOrientation = nullptr;  // the hero's rotation on the walkable wall
    engine::SceneObject* landingPad = nullptr;
    engine::SceneObject* clingBuilding = nullptr;    // a building on the clinging layer
    engine::Vec3 heroSpawn{};                        // where the hero starts, facing +Z
    engine::Vec3 underpassCenter{};                  // on the ground, under the ceiling
};

// Underpass clearance: above a crouching hero, below a standing one.
inline constexpr float kUnderpassClearance = 1.3f;

// Builds the block around `origin` (on the ground): its features lie within 20 m of it, on a
// street `groundHalfExtent` metres to each side. Every part is static.
HeroCityBlock BuildHeroCityBlock(engine::Scene& scene, const engine::Vec3& origin = {}, float groundHalfExtent = 60.0f);

}  // namespace content
