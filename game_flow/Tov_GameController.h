// The level controller of the gameplay scene: runs one play from the start to the result panel.
// Story mode picks the level chosen in the menus, shows its objectives one at a time, runs the
// optional countdown and ends in a win or a loss; free roam removes the level content and only
// handles the loss. Gameplay code reaches it through GameManager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "game_flow/GameOver.h"
#include "game_flow/Game_Dialogues.h"
#include "game_flow/Level_Data.h"
#include "game_flow/SFX_Objects.h"
#include "game_flow/Scenes.h"

namespace game {

class Tov_GameController : public engine::Component {
public:
    // --- Configuration (set by the scene) ---
    Scenes PreviousScene = Scenes::MainMenu;  // loaded by MainMenu
    Scenes NextScene = Scenes::GamePlay;      // loaded by NextLevel
    Game_Dialogues Game_Elements;
    SFX_Objects SFX_Elements;
    std::vector<engine::Ref<engine::SceneObject>> allPlayers;  // hero objects by GameManager.CurrentPlayer
    int32_t PlayableLevels = 6;                               // the last story level
    std::vector<Level_Data> Levels;
    bool ReasonBased = true;           // show the loss reason on a loss
    std::vector<GameOver> States;      // loss reasons by index
    float GameWinDelay = 2.0f;         // seconds of game time between the win and its panel
    float GameLooseDelay = 2.0f;       // seconds of game time between the loss and its panel
    engine::Ref<engine::SceneObject> LevelsObject;  // parent of all level content

    // --- Run state ---
    engine::Ref<engine::SceneObject> AudioSource_Parent;
    engine::Ref<engine::SceneObject> FX_AudioSource;
    int32_t currentLevel = 0;
    int32_t FinishCount = 0;
    bool isTimerEnabled = false;
    bool TimerPaused = false;
    float LevelTime = 0.0f;
    int32_t minutes = 0;
    int32_t seconds = 0;
    std::string time;
    int32_t ObjectivesLeft = 0;
    float TimePerct = 0.0f;
    int32_t reward = 0;

    static constexpr float kTimerInterval = 1.0f;      // the countdown ticks every second of game time
    static constexpr float kCountDownFrom = 15.0f;     // last seconds shown in red with the countdown sound
    static constexpr float kSlowMotionScale = 0.1f;    // time scale behind a result panel
    static constexpr float kAudioPauseDelay = 2.0f;    // real seconds from the panel to the audio pause
    static constexpr int kEffectsPriority = 128;

    // Clears the loss flag, time scale 1, audio on, then Init.
    void Start() override;

    // The start sequence: start-up load once, effects object, then free roam or the story level.
    void Init();
    void InitializeGame();
    // Creates the effects object `name` under "SFXController" (`obj` is not used).
    void InitializeAudio(engine::SceneObject* obj, const std::string& name);
    // Hides the countdown and removes all level content.
    void ActivateFreeMode();
    void SpecifyCurrentLevel();
    // Hides the panels and finish points, places the level items, checks the table.
    void InitializeLevel();
    // Keeps only the played level's content; sets the open objectives and the time.
    void ActivateLevel();
    // Puts the chosen hero on the level's spawn point.
    void SpawnPlayer();
    void SetItemPosition(engine::SceneObject& Item, const engine::Transform& Position);
    // First objective, and the countdown when the level has one.
    void LevelSpecificDecisions();
    // Makes the next objective current (or hides the last finish point).
    void ActivateFinishPoint();
    void ShowInstruction();
    // One countdown tick (a repeating call, every second of game time).
    void GameTimer();
    // Decides between going on, the win and the loss.
    void OnLevelCheck(int reasonIndex);
    // The timed end: result panel, slow motion, then the audio pause.
    engine::Sequence OnLevelStatus();
    void SetGameOverReason(int reasonIndex);
    // Writes the rewards of every tier the time left falls in to the log.
    void GiveRewards();
    void CalculateRewardAmount(int index);
    // Stops the background music.
    void DisableAudio();
    // Unlocks the next level when the highest unlocked one was won, and saves.
    void UpdateLevel();
    void PauseGame();
    void ResumeGame();
    // Result and pause panel targets: reload, the following level, the menu.
    void RetryLevel();
    void NextLevel();
    void MainMenu();

    // The played level's entry, or null when currentLevel is outside the table.
    Level_Data* PlayedLevel();

    GS_METHODS();

private:
    void WinBranch();
    void LossBranch(int reasonIndex);
    void PlayEffect(const engine::AudioClipRef& clip);
    void ShowLoadingScreen();
};

}  // namespace game
