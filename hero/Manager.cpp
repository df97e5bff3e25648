#include "hero/Manager.h"

#include "engine/animation/Animator.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Manager, Component, GS_M(Manager, OnTransformToCar), GS_M(Manager, TransformToRobot),
                  GS_M(Manager, LevelCompleteCondition))

namespace {
void PlaceAt(SceneObject& obj, const Transform& pose) {
    obj.transform().SetPositionAndRotation(pose.position(), pose.rotation());
}

// Upright, facing where `pose` heads over the ground. A pose pointing straight up or down heads
// where its up points (nose down) or away from it (nose up).
Quat Heading(const Transform& pose) {
    constexpr float kLevelEnough = 0.1f;  // length of the forward's level part
    const Vec3 f = pose.forward(), u = pose.up();
    Vec3 heading{f.x, 0.0f, f.z};
    if (heading.Magnitude() < kLevelEnough) heading = Vec3{u.x, 0.0f, u.z} * (f.y > 0.0f ? -1.0f : 1.0f);
    return heading.SqrMagnitude() > kEpsilon ? Quat::LookRotation(heading.Normalized()) : Quat::Identity();
}
}  // namespace

std::string Manager::StoryKillText(int kills, int target) {
    return std::to_string(kills) + " / " + std::to_string(target);
}

std::string Manager::FreeRoamKillText(int kills) { return std::to_string(kills) + " /999"; }

std::string Manager::WaveAnnouncement(int wave) { return "Wave " + std::to_string(wave) + " Has Been Spwaned"; }

void Manager::Awake() { Instance = this; }

void Manager::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void Manager::Start() {
    AiSpwaner = GetComponent<SpwanerAi>();
    KillCount = 0;
    map = gameObject().scene().FindObjectOfType<Minimap>(true);
    Mode = Settings::GetInt(StoredSettings::Mode, 0);
    if (Mode != 0)
        KillText->text = StoryKillText(KillCount, LevelKillsCount.at(GameManager::Instance().CurrentLevel - 1));
    else
        KillText->text = FreeRoamKillText(KillCount);
    Skin();
}

void Manager::Skin() {
    const size_t c = static_cast<size_t>(GameManager::Instance().CurrentPlayer);
    const MaterialRef& robot = PlayermaterialsToChange.at(c);
    PlayerRobotMesh->SetMaterial(robot);
    PlayerRobotAminationMesh->SetMaterial(robot);
    const MaterialRef& car = PlayerCarMaterialsToChange.at(c);
    MeshRendereForPlayerCar->SetMaterial(car);
    for (const Ref<Renderer>& part : MeshRendereForAnimationCar) part->SetMaterial(car);
}

Animator& Manager::ModelAnimator() const {
    Ref<Animator> anim = TransformationObject->GetComponent<Animator>();
    return *anim;
}

// --- Robot to car ---

void Manager::OnTransformToCar() {
    ThirdPersonCanvas->SetActive(false);
    const Transform& robot = PlayerRobot->transform();
    // The robot's heading, not its tilt: on a wall the robot stands across it (its up along the
    // face's normal), and a car in that pose would stand on its tail against the wall. There the
    // car appears out from the face instead.
    Vec3 at = robot.position();
    const Vec3 out{robot.up().x, 0.0f, robot.up().z};
    if (out.Magnitude() > kAcrossAWall) at += out.Normalized() * kWallClearance;
    PlayerCar->transform().SetPositionAndRotation(at, Heading(robot));
    PlaceAt(*TransformationObject, PlayerCar->transform());
    PlayerRobot->SetActive(false);
    ThirdPersonCamera->SetActive(false);
    PlaceAt(*AnimationCamera, ThirdPersonCameraPosition->transform());
    AnimationCamera->SetActive(true);
    TransformationObject->SetActive(true);
    Animator& anim = ModelAnimator();
    anim.SetBool(kTransformBool, true);
    anim.speed = kTransformAnimationSpeed;
    StartSequence(PlayTransformSound());
    StartSequence(ActivateCar());
}

Sequence Manager::PlayTransformSound() {
    co_await WaitSeconds(kTransformSoundDelay);
    Source->Play();
}

Sequence Manager::ActivateCar() {
    co_await WaitSeconds(BoolFalseWait);
    ModelAnimator().SetBool(kTransformBool, false);
    co_await WaitSeconds(waitTimeForCar);
    PlayerCar->SetActive(true);
    map->SetTarget(PlayerCar->transform());
    TransformationObject->SetActive(false);
    PlaceAt(*CarCamera, ThirdPersonCameraPosition->transform());
    AnimationCamera->SetActive(false);
    CarCamera->SetActive(true);
    CarCanvas->SetActive(true);
    if (Settings::GetInt(kFirstTimeKey, 0) == 0) {
        GuideText->SetActive(true);
        StartSequence(HideGuideText());
    }
}

Sequence Manager::HideGuideText() {
    co_await WaitSeconds(kGuideTextTime);
    GuideText->SetActive(false);
    Settings::SetInt(kFirstTimeKey, 1);
    // Once per installation: keep it even if the game is killed before it quits cleanly.
    Settings::Save();
}

// --- Car to robot ---

void Manager::TransformToRobot() {
    Source->Play();
    CarCanvas->SetActive(false);
    const Transform& car = PlayerCar->transform();
    // The car's heading, not its tilt: the robot's body never turns by itself, so a car stopped
    // on a slope or a kerb would leave the robot leaning for good.
    PlayerRobot->transform().SetPositionAndRotation(car.position(), Heading(car));
    PlaceAt(*TransformationObject, car);
    PlayerCar->SetActive(false);
    CarCamera->SetActive(false);
    PlaceAt(*AnimationCamera, CarCameraPosition->transform());
    AnimationCamera->SetActive(true);
    TransformationObject->SetActive(true);
    Animator& anim = ModelAnimator();
    anim.SetBool(kRobotBool, true);
    anim.speed = kTransformAnimationSpeed;
    StartSequence(ActivateRobot());
}

Sequence Manager::ActivateRobot() {
    co_await WaitSeconds(BoolFalseWait);
    ModelAnimator().SetBool(kRobotBool, false);
    co_await WaitSeconds(kRobotWait);
    PlayerRobot->SetActive(true);
    map->SetTarget(PlayerRobot->transform());
    TransformationObject->SetActive(false);
    PlaceAt(*ThirdPersonCamera, CarCameraPosition->transform());
    AnimationCamera->SetActive(false);
    ThirdPersonCamera->SetActive(true);
    ThirdPersonCanvas->SetActive(true);
}

// --- Kills and waves ---

void Manager::LevelCompleteCondition() {
    // Called from inside an enemy's death: a content fault here (a missing text, a level without
    // a kill target) is logged and ends only this evaluation, not the caller's remaining steps.
    Scene::Guard(this, "LevelCompleteCondition", [this] { KillCondition(); });
}

void Manager::KillCondition() {
    if (Mode != 0) {
        GameManager& play = GameManager::Instance();
        const int target = LevelKillsCount.at(play.CurrentLevel - 1);
        KillText->text = StoryKillText(KillCount, target);
        if (KillCount < target) return;
        const int reward = play.CurrentLevel * kCoinsPerLevel;
        CoinsTextOnlevelComplete->text = std::to_string(reward);
        Tov_SaveLoad::CreditCoins(reward);
        play.TaskComplete();
        return;
    }
    KillText->text = FreeRoamKillText(KillCount);
    // Every tenth kill brings the next wave; so does the last live enemy's death, or a wave that
    // came short (fewer spawn points than ten) would leave free roam with nothing to fight.
    if (KillCount % kKillsPerWave != 0 && !WaveUsedUp()) return;
    WaveCount += 1;
    WaveTextToShow->SetActive(true);
    // The panel's timer starts with the panel, so a spawner fault cannot leave it up for good.
    StartSequence(HideWaveText());
    WaveText->text = WaveAnnouncement(WaveCount);
    SpwanerAi& spawner = *AiSpwaner;
    for (int& point : spawner.SpwanedArray) point = 0;
    spawner.CountSpwaned = 0;
    spawner.Spwan();
}

bool Manager::WaveUsedUp() {
    SpwanerAi* spawner = AiSpwaner.Get();
    return spawner && spawner->CountSpwaned > 0 && !spawner->HasLiveEnemies();
}

Sequence Manager::HideWaveText() {
    co_await WaitSeconds(kWaveTextTime);
    WaveTextToShow->SetActive(false);
}

}  // namespace game
