// The smallest gameplay scene that Manager needs: both forms, the transformation model with its
// animator, the three cameras and the two camera poses, both HUDs, the hint, the sound, the
// minimap, the kill texts and the wave spawner with its spawn points.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/kits/Minimap.h"
#include "content/TransformationModel.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "enemies/SpwanerAi.h"
#include "hero/Manager.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/support/LogWatch.h"

namespace hero_test {

using namespace engine;

// Builds a complete scene around a Manager and a wave spawner, starting in robot form, for tests
// to derive from. SetUp makes the materials, calls Configure, builds the scene and runs one frame,
// so a test body starts with the scene already running. Build creates the objects first and
// assigns them to the Manager's fields at the end, keeping pointers in the fixture for the tests
// to inspect. Tests then move time on with Run, report deaths with Kill and count spawned enemies
// by tag.
class ManagerTest : public testing_support::GameFlowTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;  // the game's frame rate
    static constexpr int kSpawnPoints = 12;
    // Read once, when Build lays out the points, so a change made after Configure has no effect on
    // the scene.
    int spawnPoints = kSpawnPoints;  // Configure may set fewer

    game::Manager* m = nullptr;
    game::SpwanerAi* spawner = nullptr;
    SceneObject *robot = nullptr, *car = nullptr, *model = nullptr;
    SceneObject *tpCamera = nullptr, *carCamera = nullptr, *animCamera = nullptr;
    SceneObject *tpCameraPose = nullptr, *carCameraPose = nullptr;
    SceneObject *tpCanvas = nullptr, *carCanvas = nullptr, *guide = nullptr, *wavePanel = nullptr;
    Animator* anim = nullptr;
    Minimap* map = nullptr;
    Text *killText = nullptr, *waveText = nullptr, *coinsText = nullptr;
    std::vector<MaterialRef> robotMats, carMats;
    AudioClipRef transformClip = clips::Tone("TransformSound", 300, 0.5f);
    // EnemyCount finds enemies by this tag, so a prefab without it would leave the count at zero.
    PrefabRef enemy = MakePrefab("Enemy", [](Scene& s) {
        SceneObject* o = s.CreateObject("Enemy");
        o->SetTag("Enemy");
        return o;
    });

    // Runs before the scene is built (Mode, level, character...).
    virtual void Configure() {}

    void SetUp() override {
        // The scene holds no level controller, so a met kill target reported upward is logged as
        // going nowhere.
        testing_support::ExpectErrorLine(
            "GameManager.TaskComplete: no level controller on an object tagged GameController in this scene.");
        // Robot materials step up in red and car materials in green: 0, 0.1, 0.2. Robot0 and Car0
        // are therefore both black and differ only by name and reference.
        for (int i = 0; i < 3; ++i) {
            robotMats.push_back(MakeMaterial("Robot" + std::to_string(i), Color{0.1f * i, 0, 0, 1}));
            carMats.push_back(MakeMaterial("Car" + std::to_string(i), Color{0, 0.1f * i, 0, 1}));
        }
        // Comes after the materials exist and before the scene does, so an override can still
        // change spawnPoints, but m, spawner and the object pointers are still null.
        Configure();
        MakeScene([&](Scene& s) { Build(s); });
        Frames(1, kDt);
    }

    SceneObject* Obj(Scene& s, const std::string& name, Transform* parent = nullptr) {
        return s.CreateObject(name, parent);
    }

    // The Manager is added first but its fields are filled last, once everything they point to
    // exists. All of it happens before the first frame that SetUp runs.
    void Build(Scene& s) {
        SceneObject* holder = Obj(s, "Manager");
        m = &holder->AddComponent<game::Manager>();
        spawner = &holder->AddComponent<game::SpwanerAi>();
        SceneObject* points = Obj(s, "SpawnPoints");
        // The points stand in a row 10 apart at z 50: with the default 12, x runs from 0 to 110.
        for (int i = 0; i < spawnPoints; ++i)
            Obj(s, "Point" + std::to_string(i), &points->transform())->transform().SetPosition({i * 10.0f, 0, 50});
        spawner->SpawmPointsParenet = points;
        spawner->WaypointParent = Obj(s, "Routes");
        spawner->Enemies = {enemy};

        robot = Obj(s, "Robot");
        robot->SetTag("Player");
        // Away from the origin and turned by 37 degrees, so a pose that was never copied from the
        // robot can't be mistaken for one that was.
        robot->transform().SetPositionAndRotation({12, 0, -4}, Quat::Euler(0, 37, 0));
        SkinnedMeshRenderer& robotMesh = Obj(s, "Body", &robot->transform())->AddComponent<SkinnedMeshRenderer>();

        car = Obj(s, "Car");
        // Both forms carry the Player tag; the car starts inactive, which leaves the robot as the
        // active one.
        car->SetTag("Player");
        MeshRenderer& carMesh = car->AddComponent<MeshRenderer>();
        car->SetActive(false);

        model = Obj(s, "TransformationModel");
        anim = &model->AddComponent<Animator>();
        anim->controller = content::TransformationController(nullptr);
        SkinnedMeshRenderer& modelRobot =
            Obj(s, "RobotBody", &model->transform())->AddComponent<SkinnedMeshRenderer>();
        // The model holds the robot's skinned mesh and these three car parts under one parent, so
        // switching the model off hides both sets together.
        std::vector<Ref<Renderer>> modelCar;
        for (const char* part : {"Hood", "Cabin", "Wheel"})
            modelCar.push_back(&Obj(s, part, &model->transform())->AddComponent<MeshRenderer>());
        // Both camera poses are children of the model and move and turn with it. With the model
        // unrotated at (12, 0, -4), this one is at (12, 2, -9).
        tpCameraPose = Obj(s, "ThirdPersonCameraPosition", &model->transform());
        tpCameraPose->transform().SetLocalPosition({0, 2, -5});
        carCameraPose = Obj(s, "CarCameraPosition", &model->transform());
        carCameraPose->transform().SetLocalPosition({0, 3, -7});
        carCameraPose->transform().SetLocalRotation(Quat::Euler(10, 0, 0));
        model->SetActive(false);

        tpCamera = Obj(s, "ThirdPersonCamera");
        carCamera = Obj(s, "CarCamera");
        // Only the third-person camera starts active, matching the robot form; the canvases below
        // follow the same rule.
        carCamera->SetActive(false);
        animCamera = Obj(s, "AnimationCamera");
        animCamera->SetActive(false);
        tpCanvas = Obj(s, "ThirdPersonCanvas");
        carCanvas = Obj(s, "CarCanvas");
        carCanvas->SetActive(false);
        guide = Obj(s, "GuideText");
        guide->SetActive(false);

        SceneObject* hud = Obj(s, "MinimapHUD");
        hud->AddComponent<UIRect>().sizeDelta = {200, 200};
        map = &hud->AddComponent<Minimap>();
        // The map starts on the robot, the form that is active at the start.
        map->SetTarget(robot->transform());

        SceneObject* sound = Obj(s, "TransformSound");
        AudioSource& source = sound->AddComponent<AudioSource>();
        source.clip = transformClip;
        // Keeps the source silent when the scene starts, so the clip is heard only when something
        // plays it.
        source.playOnAwake = false;

        killText = &Obj(s, "KillText")->AddComponent<Text>();
        waveText = &Obj(s, "WaveText")->AddComponent<Text>();
        wavePanel = Obj(s, "WavePanel");
        wavePanel->SetActive(false);
        coinsText = &Obj(s, "CoinsText")->AddComponent<Text>();

        m->PlayerCar = car;
        m->PlayerRobot = robot;
        m->TransformationObject = model;
        m->waitTimeForCar = 2.0f;
        m->BoolFalseWait = 0.5f;
        m->ThirdPersonCamera = tpCamera;
        m->CarCamera = carCamera;
        m->AnimationCamera = animCamera;
        m->ThirdPersonCameraPosition = tpCameraPose;
        m->CarCameraPosition = carCameraPose;
        m->ThirdPersonCanvas = tpCanvas;
        m->CarCanvas = carCanvas;
        // The entries are the same material references that the fixture keeps, so a test can look
        // at a material through robotMats or carMats.
        m->PlayermaterialsToChange = robotMats;
        m->PlayerCarMaterialsToChange = carMats;
        // The renderers belong to their scene objects, so these addresses stay good after Build
        // returns.
        m->PlayerRobotMesh = &robotMesh;
        m->PlayerRobotAminationMesh = &modelRobot;
        m->MeshRendereForAnimationCar = modelCar;
        m->MeshRendereForPlayerCar = &carMesh;
        m->GuideText = guide;
        m->Source = &source;
        m->WaveText = waveText;
        m->WaveTextToShow = wavePanel;
        m->KillText = killText;
        // Rising values, low enough to reach by repeating Kill: five calls add 5 to KillCount, as
        // much as the first entry.
        m->LevelKillsCount = {5, 10, 15, 20};
        m->CoinsTextOnlevelComplete = coinsText;
    }

    // Runs `seconds` of game time in frames of the game's rate.
    void Run(float seconds) { RunFor(seconds, kDt); }

    // One kill, as every enemy death path reports it.
    void Kill() {
        // The count goes up before the condition is checked, so the check already includes this
        // kill. No enemy object is removed, so EnemyCount is not lowered here.
        m->KillCount += 1;
        m->LevelCompleteCondition();
    }
    int EnemyCount() { return static_cast<int>(scene().FindObjectsWithTag("Enemy").size()); }
};

}  // namespace hero_test
