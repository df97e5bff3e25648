/*
 * Lays out a small district of static boxes and returns pointers to the parts that callers need.
 * BuildHeroCityBlock puts one root at the origin it is given, makes the materials, then places the
 * boxes through Block as children of that root. Offsets are local to the root, with y = 0 at the
 * street's surface, while the spawn point and the underpass centre are handed back in world space.
 * The layer passed for a box separates walls to cling to and the wall to walk on from ordinary
 * ground.
 */
#include "content/HeroCityBlock.h"

#include <string>

#include "content/HeroRobot.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game_flow/SceneContract.h"
#include "hero/Grounded.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

constexpr float kGroundThickness = 1.0f;
constexpr float kSlabThickness = 0.5f;
constexpr float kUnderpassWidth = 4.0f;
constexpr float kUnderpassLength = 6.0f;
constexpr float kPillarWidth = 0.5f;

// Collider and mesh take the same size, so what is seen is also what is hit. `center` is the
// middle of the box in the parent's space, so a box standing on the street needs a y of half its
// height.
SceneObject* Block(Scene& scene, const std::string& name, Transform& parent, const Vec3& center, const Vec3& size,
                   int layer, const MaterialRef& material) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->SetLayer(layer);
    o->SetStatic(true);
    o->transform().SetLocalPosition(center);
    o->AddComponent<BoxCollider>().size = size;
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.mesh = PrimitiveType::Box;
    r.size = size;
    r.material = material;
    return o;
}

struct BuildingPlan {
    Vec3 footprint;  // x, z centre on the ground, and height in y
    Vec3 size;
};

}  // namespace

// Only the street grows with `groundHalfExtent`; the other parts keep fixed offsets. The root is
// moved but not rotated, which is why `origin` plus a local offset gives a correct world position
// for the underpass.
HeroCityBlock BuildHeroCityBlock(Scene& scene, const Vec3& origin, float groundHalfExtent) {
    HeroCityBlock city;
    SceneObject* root = scene.CreateObject("HeroBlock");
    root->SetStatic(true);
    root->transform().SetPosition(origin);
    city.root = root;
    Transform& t = root->transform();

    auto asphalt = MakeMaterial("Asphalt", {0.25f, 0.25f, 0.27f, 1.0f}, TexturePattern::Noise,
                                {0.18f, 0.18f, 0.2f, 1.0f}, {40.0f, 40.0f});
    auto facade = MakeMaterial("Facade", {0.62f, 0.6f, 0.55f, 1.0f}, TexturePattern::Grid,
                               {0.2f, 0.25f, 0.35f, 1.0f}, {6.0f, 12.0f});
    auto concrete = MakeMaterial("Concrete", {0.55f, 0.55f, 0.55f, 1.0f}, TexturePattern::Noise,
                                 {0.45f, 0.45f, 0.47f, 1.0f}, {4.0f, 4.0f});
    auto brick = MakeMaterial("ClimbWall", {0.6f, 0.3f, 0.2f, 1.0f}, TexturePattern::Bricks,
                              {0.8f, 0.75f, 0.7f, 1.0f}, {4.0f, 8.0f});
    auto pad = MakeMaterial("LandingPad", {0.2f, 0.5f, 0.9f, 1.0f}, TexturePattern::Checker,
                            {0.9f, 0.9f, 0.9f, 1.0f}, {3.0f, 3.0f});

    const float groundSize = 2.0f * groundHalfExtent;
    // Sunk by half its thickness, the street spans y -1 to 0, so its top is the level the other
    // parts stand on.
    city.ground = Block(scene, "Street", t, {0.0f, -kGroundThickness * 0.5f, 0.0f},
                        {groundSize, kGroundThickness, groundSize}, contract::kDefaultLayer, asphalt);

    // Buildings along both sides of the street; the hero clings to their walls while swinging.
    // All within 20 m of the origin, so the block fits a city square.
    const BuildingPlan buildings[] = {
        {{-15.0f, 0.0f, 10.0f}, {8.0f, 22.0f, 10.0f}},
        {{15.0f, 0.0f, 12.0f}, {8.0f, 16.0f, 10.0f}},
        {{-15.0f, 0.0f, -12.0f}, {8.0f, 14.0f, 8.0f}},
        {{15.0f, 0.0f, -12.0f}, {8.0f, 26.0f, 8.0f}},
    };
    int n = 0;
    for (const BuildingPlan& b : buildings) {
        // Half the height lifts the base onto the street: the 22 m building is centred at y 11.
        // The y of the footprint is not read.
        Vec3 center{b.footprint.x, b.size.y * 0.5f, b.footprint.z};
        SceneObject* o = Block(scene, "Building" + std::to_string(++n), t, center, b.size, contract::kStickWallLayer, facade);
        // Keeps the first building only, the one at x -15, z 10. Reordering the table changes
        // which one callers get.
        if (!city.clingBuilding) city.clingBuilding = o;
    }

    // The underpass: pillars either side of a slab the hero only passes crouching.
    const Vec3 under{0.0f, 0.0f, 12.0f};
    city.underpassCenter = origin + under;
    // 1.3 + 0.25 = 1.55, which leaves the slab's underside at 1.3, level with the pillar tops.
    const float slabY = kUnderpassClearance + kSlabThickness * 0.5f;
    city.underpassCeiling = Block(scene, "UnderpassCeiling", t, under + Vec3(0.0f, slabY, 0.0f),
                                  {kUnderpassWidth + 2.0f * kPillarWidth, kSlabThickness, kUnderpassLength},
                                  contract::kDefaultLayer, concrete);
    for (float side : {-1.0f, 1.0f}) {
        // Gives x = ±2.25: the inner faces at ±2 keep the full 4 m passage free, and the outer
        // faces at ±2.5 line up with the edges of the 5 m slab.
        float x = side * (kUnderpassWidth + kPillarWidth) * 0.5f;
        Block(scene, side < 0 ? "UnderpassLeft" : "UnderpassRight", t,
              under + Vec3(x, kUnderpassClearance * 0.5f, 0.0f), {kPillarWidth, kUnderpassClearance, kUnderpassLength},
              contract::kDefaultLayer, concrete);
    }

    // A wall the hero walks up, facing the street (-X); on it the hero's up is the wall's normal
    // and its forward is world up.
    const Vec3 wallCenter{9.0f, 5.0f, 4.0f};
    city.walkableWall = Block(scene, "ClimbWall", t, wallCenter, {0.6f, 10.0f, 8.0f}, contract::kWalkableWallLayer, brick);
    SceneObject* ro = scene.CreateObject("ClimbWallOrientation", &t);
    // Half of the wall's 0.6 m thickness towards -X puts the marker on the street face, at x 8.7.
    // Change the two together.
    ro->transform().SetLocalPosition(wallCenter + Vec3(-0.3f, 0.0f, 0.0f));
    ro->transform().SetRotation(Quat::LookRotation(Vec3::Up(), Vec3::Left()));
    city.wallOrientation = ro;

    SceneObject* landing = Block(scene, "LandingPad", t, {-6.0f, 0.05f, 4.0f}, {3.0f, 0.1f, 3.0f}, contract::kDefaultLayer, pad);
    landing->AddComponent<game::Grounded>();
    city.landingPad = landing;

    city.heroSpawn = origin;
    return city;
}

}  // namespace content
