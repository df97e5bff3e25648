/*
 * Builds what the hero needs to change between robot and car, and wires it to one Manager.
 * BuildHeroForms creates the Manager first, because the buttons and the HUD need it, then the car,
 * the folding model, cameras, canvases and sound, and last fills in the Manager's fields. The CAR
 * button calls the Manager's OnTransformToCar, and the callback given to the car calls
 * TransformToRobot. Cameras, canvases and the reward label are taken from the scene or the caller
 * where they exist and made here otherwise.
 */
#include "content/TransformationSetup.h"

#include "content/HeroRobot.h"
#include "content/Roster.h"
#include "content/StandOnGround.h"
#include "content/UiKit.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/Minimap.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game_flow/GameManager.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
using game::Manager;
namespace contract = game::contract;

// Built on the first call and kept, in roster order. The one body colour is used for both the
// robot and the car.
const std::vector<CharacterPaint>& CharacterPaints() {
    // The roster's colours: each character plays in the paint the selection shows.
    static const std::vector<CharacterPaint> paints = [] {
        std::vector<CharacterPaint> out;
        for (const RosterEntry& e : Roster()) out.push_back({e.name, e.body, e.body});
        return out;
    }();
    return paints;
}

std::vector<int32_t> DefaultLevelKills() { return {5, 8, 10, 12, 15, 20}; }

namespace {

const Color kPanel{0.0f, 0.0f, 0.0f, 0.6f};

// Searches inactive objects too, so a camera, canvas or panel that is hidden at build time is
// found instead of being made twice.
SceneObject* FindOrNull(Scene& scene, const char* name) { return scene.FindIncludingInactive(name); }

SceneObject* RobotCamera(Scene& scene, SceneObject& robot) {
    // An existing camera is returned as it is: the tag, target and obstacle mask below are set
    // only on a new one.
    if (SceneObject* existing = FindOrNull(scene, "ThirdPersonCamera")) return existing;
    SceneObject* cam = scene.CreateObject("ThirdPersonCamera");
    cam->SetTag(contract::kMainCameraTag);
    cam->AddComponent<Camera>();
    FollowCamera& follow = cam->AddComponent<FollowCamera>();
    follow.SetTarget(robot.transform());
    follow.obstacleMask = contract::kSolidMask;
    return cam;
}

SceneObject* RobotCanvas(Scene& scene) {
    if (SceneObject* existing = FindOrNull(scene, "ThirdPersonCanvas")) return existing;
    return MakeCanvas(scene, "ThirdPersonCanvas", 1);
}

// Kill counter, wave panel, car hint and minimap: shown in both forms.
SceneObject* ObjectivesHud(Scene& scene, Manager& m, SceneObject& robot) {
    // Sorting 2 puts this canvas above the fallback robot canvas, which uses 1.
    SceneObject* canvas = MakeCanvas(scene, "ObjectivesCanvas", 2);
    Transform& root = canvas->transform();

    SceneObject* kills = MakeRect(scene, "KillCounter", root, {0.5f, 1.0f}, {0, -115}, {260, 44});
    Image& back = kills->AddComponent<Image>();
    back.sprite = MakeSprite("KillBack", Sprite::Shape::RoundedRect);
    back.color = kPanel;
    // The panels here are for display only, so they do not catch touches meant for controls
    // beneath them.
    back.raycastTarget = false;
    SceneObject* skull = MakeRect(scene, "KillIcon", kills->transform(), {0.0f, 0.5f}, {26, 0}, {32, 32});
    Image& icon = skull->AddComponent<Image>();
    icon.sprite = MakeSprite("KillIcon", Sprite::Shape::Skull);
    icon.raycastTarget = false;
    // Starts empty; the Manager receives the label to write the count into.
    m.KillText = &MakeLabel(scene, "KillText", kills->transform(), "", 28, {0.5f, 0.5f}, {16, 0}, {200, 40});

    SceneObject* wave = MakeRect(scene, "WavePanel", root, {0.5f, 0.5f}, {0, 160}, {720, 90});
    Image& waveBack = wave->AddComponent<Image>();
    waveBack.sprite = MakeSprite("WaveBack", Sprite::Shape::RoundedRect);
    waveBack.color = {0.45f, 0.05f, 0.05f, 0.75f};
    waveBack.raycastTarget = false;
    Text& waveText = MakeLabel(scene, "WaveText", wave->transform(), "", 40, {0.5f, 0.5f}, {0, 0}, {700, 80});
    waveText.bold = true;
    m.WaveText = &waveText;
    m.WaveTextToShow = wave;
    // The panel and its text are handed over separately: the Manager can show or hide the whole
    // panel and change the words inside it.
    wave->SetActive(false);

    SceneObject* guide = MakeRect(scene, "GuideText", root, {0.5f, 0.0f}, {0, 170}, {760, 70});
    Image& guideBack = guide->AddComponent<Image>();
    guideBack.sprite = MakeSprite("GuideBack", Sprite::Shape::RoundedRect);
    guideBack.color = kPanel;
    guideBack.raycastTarget = false;
    MakeLabel(scene, "Hint", guide->transform(), "Drive with the stick. Tap ROBOT to change back.", 28,
              {0.5f, 0.5f}, {0, 0}, {740, 60});
    m.GuideText = guide;
    guide->SetActive(false);

    SceneObject* face = MakeRect(scene, "Minimap", root, {1.0f, 1.0f}, {-110, -200}, {180, 180});
    Image& disc = face->AddComponent<Image>();
    disc.sprite = MakeSprite("MinimapFace", Sprite::Shape::Circle);
    disc.color = {0.1f, 0.12f, 0.15f, 0.75f};
    disc.raycastTarget = false;
    Minimap& map = face->AddComponent<Minimap>();
    map.range = 90.0f;
    map.centreMarker = MakeSprite("MinimapHero", Sprite::Shape::Triangle);
    map.centreColor = {0.3f, 0.9f, 1.0f, 1.0f};
    map.SetTarget(robot.transform());
    return canvas;
}

// The reward on the level-complete screen, or a hidden label when the scene has none.
Text& RewardText(Scene& scene, SceneObject& fallbackParent) {
    // The panel is looked up now, so it has to be in the scene before BuildHeroForms runs for the
    // reward to appear on it.
    if (SceneObject* panel = FindOrNull(scene, "LevelComplete")) {
        MakeLabel(scene, "RewardCaption", panel->transform(), "Coins", 34, {0.5f, 0.5f}, {-70, 110}, {160, 50});
        return MakeLabel(scene, "RewardCoins", panel->transform(), "", 40, {0.5f, 0.5f}, {70, 110}, {160, 50},
                         {1.0f, 0.85f, 0.2f, 1.0f});
    }
    // The hidden label gives the caller a valid Text to refer to even without a panel.
    Text& t = MakeLabel(scene, "RewardCoins", fallbackParent.transform(), "", 40, {0.5f, 0.5f}, {0, 0}, {160, 50});
    t.gameObject().SetActive(false);
    return t;
}

}  // namespace

// Either robotHud or robotCamera may be null, and a replacement is then found by name or created.
// The robot itself is required, as its transform, layer and mesh are used throughout.
HeroForms BuildHeroForms(Scene& scene, SceneObject& robot, SceneObject* robotHud, SceneObject* robotCamera,
                         int trafficCars) {
    using T = TransformationTiming;
    HeroForms out;
    out.robot = &robot;

    SceneObject* holder = scene.CreateObject("Manager");
    Manager& m = holder->AddComponent<Manager>();
    // The button callbacks capture this Ref by value, as they run long after this function's
    // locals are gone.
    Ref<Manager> mgr = &m;
    out.manager = &m;
    out.managerObject = holder;

    SkinnedMeshRenderer* robotMesh = robot.GetComponentInChildren<SkinnedMeshRenderer>(true);
    // A robot without a skinned mesh gets a body of humanoid parts on its own layer, so the
    // Manager has a robot mesh to refer to in either case.
    if (!robotMesh) {
        SceneObject* body = scene.CreateObject("RobotBody", &robot.transform());
        body->SetLayer(robot.layer());
        robotMesh = &body->AddComponent<SkinnedMeshRenderer>();
        robotMesh->parts = SkinnedMeshRenderer::Humanoid();
    }

    // Back from the car, where the car's body rode on its springs, the robot stands on the
    // street at once, as the cinematic showed it, instead of dropping onto it.
    if (!robot.GetComponent<StandOnGround>()) robot.AddComponent<StandOnGround>().mask = contract::kSolidMask;

    out.car = BuildHeroCar(scene, [mgr] { mgr->TransformToRobot(); });
    // The car starts with the robot's position and heading, so both forms begin at the same spot.
    out.car.car->transform().SetPositionAndRotation(robot.transform().position(), robot.transform().rotation());
    // The character is read once, here; a later change of CurrentPlayer does not alter the model
    // already built.
    out.model = BuildTransformationModel(scene, game::GameManager::Instance().CurrentPlayer);

    SceneObject* animCam = scene.CreateObject("AnimationCamera");
    animCam->AddComponent<Camera>().fieldOfView = 55.0f;
    // Starts inactive so that it does not compete with the gameplay camera.
    animCam->SetActive(false);

    out.thirdPersonCamera = robotCamera ? robotCamera : RobotCamera(scene, robot);
    out.thirdPersonCanvas = robotHud ? robotHud : RobotCanvas(scene);
    MakeButton(scene, "TransformButton", out.thirdPersonCanvas->transform(), "CAR", {1.0f, 0.5f}, {-120, 0},
               [mgr] { mgr->OnTransformToCar(); }, {200, 70});

    // The sound sits under the Manager's object, not under the robot or the car, so deactivating
    // either form does not cut it off.
    SceneObject* sound = scene.CreateObject("TransformSound", &holder->transform());
    AudioSource& source = sound->AddComponent<AudioSource>();
    source.clip = clips::Sweep("TransformWhirr", 180, 720, 1.2f, 0.6f);
    source.playOnAwake = false;

    out.objectivesCanvas = ObjectivesHud(scene, m, robot);

    m.PlayerCar = out.car.car;
    m.PlayerRobot = &robot;
    m.TransformationObject = out.model.root;
    // These waits come from the same constants as the clip lengths. Setting other values here
    // alone would end the wait before or after the fold: at speed 0.7 the 1.75 clip lasts 2.5,
    // which is 0.5 + 2.0.
    m.waitTimeForCar = T::kWaitTimeForCar;
    m.BoolFalseWait = T::kBoolFalseWait;
    m.ThirdPersonCamera = out.thirdPersonCamera;
    m.CarCamera = out.car.camera;
    m.AnimationCamera = animCam;
    m.ThirdPersonCameraPosition = out.model.thirdPersonCameraPosition;
    m.CarCameraPosition = out.model.carCameraPosition;
    m.ThirdPersonCanvas = out.thirdPersonCanvas;
    m.CarCanvas = out.car.canvas;
    // Both lists grow together, so an index means the same character in each, in roster order. An
    // entry named X yields the materials XRobot and XCar.
    for (const CharacterPaint& p : CharacterPaints()) {
        m.PlayermaterialsToChange.push_back(MakeMaterial(std::string(p.name) + "Robot", p.robot));
        m.PlayerCarMaterialsToChange.push_back(MakeMaterial(std::string(p.name) + "Car", p.car));
    }
    m.PlayerRobotMesh = robotMesh;
    m.PlayerRobotAminationMesh = out.model.robotBody;
    // Adds nothing when the model has no car meshes, as carPanels is then empty.
    for (SkinnedMeshRenderer* panel : out.model.carPanels) m.MeshRendereForAnimationCar.emplace_back(panel);
    m.MeshRendereForPlayerCar = out.car.body;
    m.Source = &source;
    m.LevelKillsCount = DefaultLevelKills();
    // Needs the objectives canvas built above, which becomes the label's parent when there is no
    // level-complete panel.
    m.CoinsTextOnlevelComplete = &RewardText(scene, *out.objectivesCanvas);

    out.traffic = BuildTraffic(scene, trafficCars);
    return out;
}

}  // namespace content
