#include "content/ViewerScene.h"

#include "content/CityBuilder.h"
#include "content/CityLayout.h"
#include "content/GameData.h"
#include "content/TurretTemplates.h"
#include "content/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game_flow/SceneContract.h"
#include "presentation/CSC_FlyCamera.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

void BuildViewerScene(Scene& s) {
    BuildCity(s);  // the game's own city, sky and sun
    // Seen from above the roofs, the fog starts farther out than in the streets.
    RenderSettings& rs = RenderSettings::Of(s);
    rs.fogStartDistance = 120.0f;
    rs.fogEndDistance = 600.0f;

    const CityLayout& city = GameData::Reload().city;
    PlaceRooftopTurrets(s, kViewerTurrets);
    const Vec3 start = city.HeroStart();
    s.Instantiate(TrackedVehicle(), city.Intersection(city.rows() / 2, city.cols() / 2), Quat::Identity());

    // The fly camera's look-around starts from yaw 180 and pitch 10, so the camera starts there
    // too: south of the centre, looking north and a little down.
    SceneObject* cam = s.CreateObject("Main Camera");
    cam->SetTag(contract::kMainCameraTag);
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
