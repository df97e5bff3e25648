#include "content/ViewerScene.h"

#include "content/CityLayout.h"
#include "content/TurretTemplates.h"
#include "content/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "presentation/CSC_FlyCamera.h"

namespace content {

using namespace engine;

namespace {

SceneObject* Solid(Scene& s, const std::string& name, PrimitiveType mesh, Vec3 center, Vec3 size,
                   MaterialRef m) {
    SceneObject* o = s.CreateObject(name);
    o->SetStatic(true);
    o->transform().SetPosition(center);
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = std::move(m);
    return o;
}

// Until the game's city scene builder exists the viewer draws the layout itself: renderers only,
// since a fly camera needs no colliders.
void DrawCity(Scene& s, const CityLayout& city) {
    const float side = city.halfExtent() * 2.0f + CityLayout::kStreetWidth * 2.0f;
    const PrimitiveType plane = PrimitiveType::Plane;  // 10 x 10 at scale 1
    Solid(s, "Streets", plane, {0, 0, 0}, {side / 10.0f, 1, side / 10.0f},
          MakeMaterial("Asphalt", {0.22f, 0.23f, 0.25f, 1}, TexturePattern::Noise, {0.18f, 0.19f, 0.2f, 1},
                       {side / 8.0f, side / 8.0f}));
    const MaterialRef pavement = MakeMaterial("Pavement", {0.55f, 0.55f, 0.52f, 1}, TexturePattern::Grid,
                                              {0.45f, 0.45f, 0.43f, 1}, {8, 8});
    for (const CityBlock& b : city.blocks())
        Solid(s, std::string("Block_") + b.kind, PrimitiveType::Box, b.center + Vec3{0, 0.1f, 0},
              {CityLayout::kBlockSize, 0.2f, CityLayout::kBlockSize}, pavement);

    for (const CityBuilding& b : city.buildings()) {
        auto windows = MakeMaterial(b.name.empty() ? "Building" : b.name, b.color, TexturePattern::Grid,
                                    {0.15f, 0.18f, 0.24f, 1}, {b.size.x / 3.0f, b.size.y / 3.5f});
        Solid(s, b.name.empty() ? "Building" : b.name, PrimitiveType::Box, b.center, b.size,
              std::move(windows));
    }

    const MaterialRef grass = MakeMaterial("Grass", {0.30f, 0.52f, 0.26f, 1}, TexturePattern::Noise,
                                           {0.25f, 0.45f, 0.2f, 1}, {6, 6});
    const MaterialRef plaza = MakeMaterial("Plaza", {0.72f, 0.68f, 0.6f, 1}, TexturePattern::Checker,
                                           {0.64f, 0.6f, 0.52f, 1}, {10, 10});
    const MaterialRef leaves = MakeMaterial("Leaves", {0.2f, 0.45f, 0.18f, 1});
    const MaterialRef stone = MakeMaterial("Stone", {0.7f, 0.7f, 0.72f, 1});
    for (const CityProp& p : city.props()) {
        switch (p.kind) {
            case CityProp::Kind::Grass:
                Solid(s, "Grass", PrimitiveType::Box, p.position + Vec3{0, 0.22f, 0}, p.size, grass);
                break;
            case CityProp::Kind::Plaza:
                Solid(s, "Plaza", PrimitiveType::Box, p.position + Vec3{0, 0.22f, 0}, p.size, plaza);
                break;
            case CityProp::Kind::Tree:
                Solid(s, "Tree", PrimitiveType::Cone, p.position + Vec3{0, p.size.y * 0.5f, 0},
                      {p.size.x * 2.5f, p.size.y, p.size.z * 2.5f}, leaves);
                break;
            case CityProp::Kind::Fountain:
                Solid(s, "Fountain", PrimitiveType::Cylinder, p.position + Vec3{0, p.size.y * 0.5f, 0},
                      {p.size.x, p.size.y * 0.5f, p.size.z}, stone);
                break;
            case CityProp::Kind::Lamp:
                Solid(s, "Lamp", PrimitiveType::Cylinder, p.position + Vec3{0, p.size.y * 0.5f, 0},
                      {p.size.x, p.size.y * 0.5f, p.size.z}, stone);
                break;
        }
    }
}

}  // namespace

void BuildViewerScene(Scene& s) {
    RenderSettings& rs = RenderSettings::Of(s);
    rs.fog = true;
    rs.fogMode = RenderSettings::FogMode::Linear;
    rs.fogStartDistance = 120.0f;
    rs.fogEndDistance = 600.0f;

    SceneObject* sun = s.CreateObject("Sun");
    sun->transform().SetEulerAngles({55.0f, -35.0f, 0.0f});
    sun->AddComponent<Light>().intensity = 1.0f;

    const CityLayout& city = CityLayout::Get();
    DrawCity(s, city);
    PlaceRooftopTurrets(s, kViewerTurrets);
    const Vec3 start = city.HeroStart();
    s.Instantiate(TrackedVehicle(), city.Intersection(city.rows() / 2, city.cols() / 2), Quat::Identity());

    // The fly camera's look-around starts from yaw 180 and pitch 10, so the camera starts there
    // too: south of the centre, looking north and a little down.
    SceneObject* cam = s.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPositionAndRotation(
        start + Vec3{0, 75.0f, 260.0f},
        Quat::Euler(game::CSC_FlyCamera::kStartRotationX, game::CSC_FlyCamera::kStartRotationY, 0.0f));
    Camera& view = cam->AddComponent<Camera>();
    view.fieldOfView = 60.0f;
    view.farClipPlane = 1500.0f;
    cam->AddComponent<game::CSC_FlyCamera>();

    SceneObject* hud = MakeCanvas(s, "ViewerCanvas", 0);
    Text& help = MakeLabel(s, "Help", hud->transform(),
                           "Right drag: look   W A S D: fly   Q E: down, up   Middle drag: pan   "
                           "Alt + middle: orbit   Wheel: zoom",
                           20, {0.5f, 0.0f}, {0, 30}, {1200, 36}, {1.0f, 1.0f, 1.0f, 0.9f});
    help.alignment = TextAnchor::MiddleCenter;
}

}  // namespace content
