// Manager: the gameplay scene's singleton. Owns the hero's two forms (robot and car) and turns one
// into the other through a short cinematic on the transformation model; skins both forms for the
// chosen character; keeps the minimap on the active form. Also keeps the kill count and turns it
// into progress: the story level's kill target and reward, free roam's waves of enemies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/kits/Minimap.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Text.h"
#include "enemies/SpwanerAi.h"

namespace engine {
class Animator;
}

namespace game {

class Manager : public engine::Component {
public:
    // --- The two forms and the cinematic ---
    engine::Ref<engine::SceneObject> PlayerCar;
    engine::Ref<engine::SceneObject> PlayerRobot;
    engine::Ref<engine::SceneObject> TransformationObject;  // carries the animator of the model
    float waitTimeForCar = 0.0f;  // seconds from the end of the "Transform" pulse to the car
    float BoolFalseWait = 0.0f;   // length of the "Transform" / "Robot" pulse, seconds
    engine::Ref<engine::SceneObject> ThirdPersonCamera;
    engine::Ref<engine::SceneObject> CarCamera;
    engine::Ref<engine::SceneObject> AnimationCamera;
    engine::Ref<engine::SceneObject> ThirdPersonCameraPosition;
    engine::Ref<engine::SceneObject> CarCameraPosition;
    engine::Ref<engine::SceneObject> ThirdPersonCanvas;
    engine::Ref<engine::SceneObject> CarCanvas;
    std::vector<engine::MaterialRef> PlayermaterialsToChange;     // robot material by character
    std::vector<engine::MaterialRef> PlayerCarMaterialsToChange;  // car material by character
    engine::Ref<engine::SkinnedMeshRenderer> PlayerRobotMesh;
    engine::Ref<engine::SkinnedMeshRenderer> PlayerRobotAminationMesh;
    std::vector<engine::Ref<engine::Renderer>> MeshRendereForAnimationCar;  // car parts of the model
    engine::Ref<engine::Renderer> MeshRendereForPlayerCar;
    // The scene's Manager, set when the component is created.
    static inline engine::Ref<Manager> Instance;
    engine::Ref<engine::Minimap> map;  // found in the scene when it starts
    engine::Ref<engine::SceneObject> GuideText;
    engine::Ref<engine::AudioSource> Source;

    // --- Kill and wave objectives ---
    int32_t KillCount = 0;  // incremented by every enemy death path
    int32_t WaveCount = 0;  // waves announced in free roam
    int32_t Mode = 0;       // stored "Mode": 1 story, 0 free roam
    engine::Ref<SpwanerAi> AiSpwaner;  // on the same object
    engine::Ref<engine::Text> WaveText;
    engine::Ref<engine::SceneObject> WaveTextToShow;
    engine::Ref<engine::Text> KillText;
    std::vector<int32_t> LevelKillsCount;  // kill target per story level, index = level - 1
    engine::Ref<engine::Text> CoinsTextOnlevelComplete;

    // Animator names on the transformation model.
    static constexpr const char* kTransformBool = "Transform";
    static constexpr const char* kRobotBool = "Robot";
    static constexpr float kTransformAnimationSpeed = 0.7f;
    // Into the robot-to-car cinematic when its sound starts.
    static constexpr float kTransformSoundDelay = 1.0f;
    // From the end of the "Robot" pulse to the robot taking over.
    static constexpr float kRobotWait = 1.8f;
    // How far out from a wall a car made there appears, clear of it; the robot counts as on a
    // wall when its up leans further than this (the length of the up's level part).
    static constexpr float kWallClearance = 2.5f;
    static constexpr float kAcrossAWall = 0.7f;
    // The car hint and the wave announcement stay this long.
    static constexpr float kGuideTextTime = 3.0f;
    static constexpr float kWaveTextTime = 3.0f;
    static constexpr int kKillsPerWave = 10;
    static constexpr int kCoinsPerLevel = 100;
    // Stored once the car hint has been shown.
    static constexpr const char* kFirstTimeKey = "FirstTime";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The robot HUD's transform control.
    void OnTransformToCar();
    // The car HUD's transform control.
    void TransformToRobot();
    // Evaluates the kill count; every enemy death path calls it right after adding to KillCount.
    void LevelCompleteCondition();

    // The HUD texts.
    static std::string StoryKillText(int kills, int target);
    static std::string FreeRoamKillText(int kills);
    static std::string WaveAnnouncement(int wave);

    GS_METHODS();

private:
    void Skin();
    void KillCondition();
    // Free roam: the spawner placed a wave and nothing it placed is left alive.
    bool WaveUsedUp();
    engine::Sequence PlayTransformSound();
    engine::Sequence ActivateCar();
    engine::Sequence ActivateRobot();
    engine::Sequence HideGuideText();
    engine::Sequence HideWaveText();
    engine::Animator& ModelAnimator() const;
};

}  // namespace game
