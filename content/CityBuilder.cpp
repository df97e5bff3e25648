#include "content/CityBuilder.h"

#include <string>

#include "content/CityLayout.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

// Thick, so nothing falling fast passes through the street in one physics step.
constexpr float kGroundThickness = 4.0f;
// The walkable skin on each face of a walk-up wall (layer 11); the hero's orientation object is
// turned to the face it walks up (WallFaceOrientation).
constexpr float kWalkSkin = 0.3f;
// Decoration sits this far above the street so it never fights with it in the depth buffer.
constexpr float kPavementTop = 0.03f;
constexpr float kMarkingTop = 0.015f;
constexpr float kMarkingWidth = 0.25f;
constexpr float kBarrierThickness = 1.0f;
// Lamps stand on the pavement at each block's corners, this far in from the kerb.
constexpr float kLampInset = 2.5f;
constexpr float kLampHeight = 6.0f;
constexpr float kTrunkWidth = 0.5f;

struct Materials {
    MaterialRef asphalt, pavement, marking, barrier, grass, plaza, leaves, bark, stone, lampPost, lampHead, water;
};

Materials MakeMaterials(float side) {
    Materials m;
    m.asphalt = MakeMaterial("Asphalt", {0.22f, 0.23f, 0.25f, 1}, TexturePattern::Noise, {0.18f, 0.19f, 0.2f, 1},
                             {side / 8.0f, side / 8.0f});
    m.pavement = MakeMaterial("Pavement", {0.55f, 0.55f, 0.52f, 1}, TexturePattern::Grid, {0.45f, 0.45f, 0.43f, 1},
                              {16, 16});
    m.marking = MakeMaterial("LaneMarking", {0.92f, 0.88f, 0.7f, 1});
    // Two red and two white bands up its height: a hazard barrier (forty made it lined paper).
    m.barrier = MakeMaterial("Barrier", {0.75f, 0.72f, 0.66f, 1}, TexturePattern::Stripes, {0.8f, 0.25f, 0.2f, 1},
                             {1, 2});
    m.grass = MakeMaterial("Grass", {0.30f, 0.52f, 0.26f, 1}, TexturePattern::Noise, {0.25f, 0.45f, 0.2f, 1}, {6, 6});
    m.plaza = MakeMaterial("Plaza", {0.72f, 0.68f, 0.6f, 1}, TexturePattern::Checker, {0.64f, 0.6f, 0.52f, 1},
                           {10, 10});
    m.leaves = MakeMaterial("Leaves", {0.2f, 0.45f, 0.18f, 1});
    m.bark = MakeMaterial("Bark", {0.4f, 0.28f, 0.18f, 1});
    m.stone = MakeMaterial("Stone", {0.7f, 0.7f, 0.72f, 1});
    m.lampPost = MakeMaterial("LampPost", {0.2f, 0.22f, 0.25f, 1});
    m.lampHead = MakeMaterial("LampHead", {1.0f, 0.93f, 0.7f, 1});
    m.lampHead->emissive = true;
    m.water = MakeMaterial("Water", {0.3f, 0.55f, 0.8f, 1});
    return m;
}

class Builder {
public:
    Builder(Scene& scene, City& city) : scene_(scene), city_(city) {}

    SceneObject* Group(const std::string& name, Transform& parent) {
        SceneObject* o = scene_.CreateObject(name, &parent);
        o->SetStatic(true);
        return o;
    }

    // A drawn shape, optionally with a box collider of `solid` size around the same centre.
    SceneObject* Shape(const std::string& name, Transform& parent, PrimitiveType mesh, Vec3 center, Vec3 drawSize,
                       const MaterialRef& material, int layer = 0, const Vec3* solid = nullptr) {
        SceneObject* o = scene_.CreateObject(name, &parent);
        o->SetStatic(true);
        o->SetLayer(layer);
        o->transform().SetPosition(center);
        MeshRenderer& r = o->AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.size = drawSize;
        r.material = material;
        if (solid) {
            o->AddComponent<BoxCollider>().size = *solid;
            ++city_.solidCount;
        }
        return o;
    }
    SceneObject* SolidBox(const std::string& name, Transform& parent, Vec3 center, Vec3 size,
                          const MaterialRef& material, int layer = 0) {
        return Shape(name, parent, PrimitiveType::Box, center, size, material, layer, &size);
    }
    SceneObject* FlatBox(const std::string& name, Transform& parent, Vec3 center, Vec3 size,
                         const MaterialRef& material) {
        return Shape(name, parent, PrimitiveType::Box, center, size, material);
    }

private:
    Scene& scene_;
    City& city_;
};

void Sky(Scene& scene, float halfExtent) {
    RenderSettings& rs = RenderSettings::Of(scene);
    rs.skyColor = {0.36f, 0.56f, 0.86f, 1};
    rs.horizonColor = {0.82f, 0.86f, 0.9f, 1};
    rs.ambientLight = {0.42f, 0.44f, 0.48f, 1};
    rs.fog = true;
    rs.fogMode = RenderSettings::FogMode::Linear;
    rs.fogColor = rs.horizonColor;
    // The far side of the city fades out; the near streets stay clear.
    rs.fogStartDistance = 90.0f;
    rs.fogEndDistance = halfExtent * 2.5f;
}

}  // namespace

City BuildCity(Scene& scene) {
    City city;
    const CityLayout& layout = CityLayout::Get();
    const float half = layout.halfExtent();
    const float side = 2.0f * (half + kCityMargin);
    Materials mat = MakeMaterials(side);
    Builder b(scene, city);
    // Static geometry only: nothing here wakes anything, but one flush keeps the build cheap.
    Scene::BuildScope scope(scene);

    // The mesh is built from these boxes on the scene's first frame. Their tops are flat, so the
    // polygons' corners give every height exactly; and with streets 16 m wide a cell a little
    // under a metre is fine enough. Both keep the build (most of the scene load) short.
    NavMeshBuildSettings& nav = scene.GetSystem<NavigationSystem>().settings;
    nav.detailMesh = false;
    nav.maxCellsPerAxis = 640;

    Sky(scene, half);
    SceneObject* sun = scene.CreateObject("Sun");
    sun->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    Light& light = sun->AddComponent<Light>();
    light.intensity = 1.05f;
    city.sun = sun;

    SceneObject* root = scene.CreateObject("City");
    root->SetStatic(true);
    city.root = root;
    Transform& top = root->transform();

    // --- Ground, pavements and markings ---
    SceneObject* streets = b.Group("Streets", top);
    city.ground = b.SolidBox("Ground", streets->transform(), {0, -kGroundThickness * 0.5f, 0},
                             {side, kGroundThickness, side}, mat.asphalt);
    for (int n = 0; n <= layout.rows(); ++n) {
        // Centre lines along every east-west and north-south street.
        Vec3 ew = layout.Intersection(n, 0);
        b.FlatBox("MarkingEW" + std::to_string(n), streets->transform(), {0, kMarkingTop * 0.5f, ew.z},
                  {2.0f * half, kMarkingTop, kMarkingWidth}, mat.marking);
    }
    for (int n = 0; n <= layout.cols(); ++n) {
        Vec3 ns = layout.Intersection(0, n);
        b.FlatBox("MarkingNS" + std::to_string(n), streets->transform(), {ns.x, kMarkingTop * 0.5f, 0},
                  {kMarkingWidth, kMarkingTop, 2.0f * half}, mat.marking);
    }

    // The border: a low barrier round the street beyond the outer blocks.
    SceneObject* border = b.Group("Border", top);
    const float edge = half + kCityMargin - kBarrierThickness * 0.5f;
    const Vec3 ewSize{side, kBarrierHeight, kBarrierThickness}, nsSize{kBarrierThickness, kBarrierHeight, side};
    b.SolidBox("BarrierNorth", border->transform(), {0, kBarrierHeight * 0.5f, edge}, ewSize, mat.barrier);
    b.SolidBox("BarrierSouth", border->transform(), {0, kBarrierHeight * 0.5f, -edge}, ewSize, mat.barrier);
    b.SolidBox("BarrierEast", border->transform(), {edge, kBarrierHeight * 0.5f, 0}, nsSize, mat.barrier);
    b.SolidBox("BarrierWest", border->transform(), {-edge, kBarrierHeight * 0.5f, 0}, nsSize, mat.barrier);

    // --- Blocks: pavement, lamps at the corners ---
    SceneObject* blocks = b.Group("Blocks", top);
    const float lampOffset = CityLayout::kBlockSize * 0.5f - kLampInset;
    const Vec3 postSolid{0.3f, kLampHeight, 0.3f};
    for (const CityBlock& block : layout.blocks()) {
        const std::string n = std::to_string(block.row) + "_" + std::to_string(block.col);
        SceneObject* g = b.Group("Block_" + n, blocks->transform());
        Transform& t = g->transform();
        if (block.kind != 'P' && block.kind != 'S' && block.kind != 'T' && block.kind != 'G')
            b.FlatBox("Pavement", t, block.center + Vec3{0, kPavementTop * 0.5f, 0},
                      {CityLayout::kBlockSize, kPavementTop, CityLayout::kBlockSize}, mat.pavement);
        // Two lamps per block, on opposite corners, so every crossing has light nearby.
        for (int k = 0; k < 2; ++k) {
            float s = k == 0 ? -1.0f : 1.0f;
            Vec3 base = block.center + Vec3{s * lampOffset, 0, s * lampOffset};
            b.Shape("LampPost", t, PrimitiveType::Cylinder, base + Vec3{0, kLampHeight * 0.5f, 0},
                    {0.2f, kLampHeight * 0.5f, 0.2f}, mat.lampPost, 0, &postSolid);
            b.Shape("LampHead", t, PrimitiveType::Sphere, base + Vec3{0, kLampHeight + 0.2f, 0}, {0.6f, 0.6f, 0.6f},
                    mat.lampHead);
        }
    }

    // --- Buildings, on the layers the layout gives them ---
    SceneObject* buildings = b.Group("Buildings", top);
    bool walkWallSeen = false;
    for (const CityBuilding& bd : layout.buildings()) {
        auto facade = MakeMaterial(bd.name, bd.color, bd.layer == contract::kWalkableWallLayer ? TexturePattern::Bricks : TexturePattern::Grid,
                                   bd.layer == contract::kWalkableWallLayer ? Color{0.85f, 0.78f, 0.7f, 1} : Color{0.15f, 0.18f, 0.24f, 1},
                                   {bd.size.x / 3.0f, bd.size.y / 3.5f});
        if (bd.layer != contract::kWalkableWallLayer) {
            b.SolidBox(bd.name, buildings->transform(), bd.center, bd.size, facade, bd.layer);
        } else {
            // Drawn whole; solid as a plain core and a walkable skin on each of its four faces
            // (the west and east skins run the full depth, the south and north ones fill between).
            SceneObject* wall = b.FlatBox(bd.name, buildings->transform(), bd.center, bd.size, facade);
            BoxCollider& core = wall->AddComponent<BoxCollider>();
            core.size = bd.size - Vec3{2 * kWalkSkin, 0, 2 * kWalkSkin};
            const float x = (bd.size.x - kWalkSkin) * 0.5f, z = (bd.size.z - kWalkSkin) * 0.5f;
            const struct {
                const char* side;
                Vec3 center, size;
            } skins[] = {
                {"West", {-x, 0, 0}, {kWalkSkin, bd.size.y, bd.size.z}},
                {"East", {x, 0, 0}, {kWalkSkin, bd.size.y, bd.size.z}},
                {"South", {0, 0, -z}, {bd.size.x - 2 * kWalkSkin, bd.size.y, kWalkSkin}},
                {"North", {0, 0, z}, {bd.size.x - 2 * kWalkSkin, bd.size.y, kWalkSkin}},
            };
            for (const auto& k : skins) {
                SceneObject* skin = scene.CreateObject(bd.name + "_Skin" + k.side, &wall->transform());
                skin->SetStatic(true);
                skin->SetLayer(contract::kWalkableWallLayer);
                BoxCollider& face = skin->AddComponent<BoxCollider>();
                face.size = k.size;
                face.center = k.center;
            }
            city.solidCount += 5;
        }
        if (bd.layer == contract::kWalkableWallLayer && !walkWallSeen) {
            // Starts as the west face's (up along its normal, -X; forward up the wall); the hero
            // turns it to whichever face it walks up.
            walkWallSeen = true;
            SceneObject* ro = scene.CreateObject("WalkWallOrientation", &buildings->transform());
            ro->transform().SetPosition(bd.center - Vec3{bd.size.x * 0.5f, 0, 0});
            ro->transform().SetRotation(Quat::LookRotation(Vec3::Up(), Vec3::Left()));
            city.wallOrientation = ro;
        }
    }

    // --- Parks, squares and their props ---
    SceneObject* props = b.Group("Props", top);
    Transform& pt = props->transform();
    for (const CityProp& p : layout.props()) {
        switch (p.kind) {
            case CityProp::Kind::Grass:
                b.FlatBox("Grass", pt, p.position + Vec3{0, kPavementTop * 0.5f, 0}, {p.size.x, kPavementTop, p.size.z},
                          mat.grass);
                break;
            case CityProp::Kind::Plaza:
                b.FlatBox("Plaza", pt, p.position + Vec3{0, kPavementTop * 0.5f, 0}, {p.size.x, kPavementTop, p.size.z},
                          mat.plaza);
                break;
            case CityProp::Kind::Tree: {
                const float trunk = p.size.y * 0.4f;
                const Vec3 trunkSolid{kTrunkWidth, trunk, kTrunkWidth};
                b.Shape("TreeTrunk", pt, PrimitiveType::Cylinder, p.position + Vec3{0, trunk * 0.5f, 0},
                        {kTrunkWidth, trunk * 0.5f, kTrunkWidth}, mat.bark, 0, &trunkSolid);
                b.Shape("TreeCrown", pt, PrimitiveType::Cone, p.position + Vec3{0, trunk + (p.size.y - trunk) * 0.5f, 0},
                        {p.size.x * 3.0f, p.size.y - trunk, p.size.z * 3.0f}, mat.leaves);
                break;
            }
            case CityProp::Kind::Fountain: {
                const Vec3 basin{p.size.x, p.size.y, p.size.z};
                b.Shape("Fountain", pt, PrimitiveType::Cylinder, p.position + Vec3{0, p.size.y * 0.5f, 0},
                        {p.size.x, p.size.y * 0.5f, p.size.z}, mat.stone, 0, &basin);
                b.Shape("FountainWater", pt, PrimitiveType::Cylinder, p.position + Vec3{0, p.size.y + 0.01f, 0},
                        {p.size.x * 0.85f, 0.02f, p.size.z * 0.85f}, mat.water);
                break;
            }
            case CityProp::Kind::Lamp: {
                const Vec3 post{p.size.x, p.size.y, p.size.z};
                b.Shape("SquareLamp", pt, PrimitiveType::Cylinder, p.position + Vec3{0, p.size.y * 0.5f, 0},
                        {p.size.x, p.size.y * 0.5f, p.size.z}, mat.lampPost, 0, &post);
                b.Shape("SquareLampHead", pt, PrimitiveType::Sphere, p.position + Vec3{0, p.size.y + 0.2f, 0},
                        {0.6f, 0.6f, 0.6f}, mat.lampHead);
                break;
            }
        }
    }
    return city;
}

}  // namespace content
