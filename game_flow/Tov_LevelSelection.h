// The story level selection's controller: collects the level buttons under LevelsPanel, opens
// them as far as the progress allows, and loads the gameplay scene behind a loading screen (or
// goes back to the character selection).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game_flow/DeviceBackKey.h"
#include "game_flow/Scenes.h"

namespace game {

class Tov_LevelSelection : public engine::Component {
public:
    Scenes PreviousScene = Scenes::PlayerSelection;  // the back actions
    Scenes NextScene = Scenes::GamePlay;             // loaded when a level is picked
    bool Locked = true;          // true: levels open as far as the progress; false: every playable level
    int32_t PlayableLevels = 6;  // levels that exist; buttons beyond never open
    engine::Ref<engine::SceneObject> LoadingScreen;  // shown from the pick on
    engine::Ref<engine::SceneObject> LevelsPanel;    // parent of the level buttons (any depth)
    engine::Ref<engine::Image> FillBar;              // progress of the scene load
    engine::Ref<engine::AudioSource> ButtonClick;    // click sound of the level buttons
    bool LoadingSequence = false;                    // pause before the gameplay scene loads
    std::vector<engine::Ref<engine::Button>> LevelButtons;  // in level order, filled at start
    std::shared_ptr<engine::AsyncOperation> async;          // the load in progress, if any

    static constexpr float kLoadingPause = 2.0f;  // seconds of game time, with LoadingSequence
    static constexpr float kFullAt = 0.9f;        // load progress from which the bar shows full
    static constexpr float kPauseShare = 0.5f;    // of the bar, filled during the LoadingSequence pause

    // Resets the bar and the loading screen, the start-up load if needed, then the buttons.
    void Start() override;
    // The back key, and the fill bar of a running load.
    void Update() override;

    // The start-up load of the progress file.
    void InitializeGame();
    // Collects the buttons under LevelsPanel, orders them by the level number of their object
    // names and wires each to its level and the click sound. A button whose name is not a
    // decimal integer is logged and left out.
    void CacheButtons();
    // Opens the buttons of the levels that may be played and labels them; closes the rest.
    void LevelsInit();
    // Starts level LevelIndex (from 1): loading screen, then LevelStart.
    void PlayLevel(int32_t LevelIndex);
    // Optional pause, then the asynchronous load of NextScene until it completes.
    engine::Sequence LevelStart();
    // Back button: marks SHOW_GARAGE (flushed at once) and goes back asynchronously.
    void BackBtn();
    // The asynchronous load of PreviousScene until it completes.
    engine::Sequence GoBack();

    GS_METHODS();

private:
    // A wait for the end of the load `op`.
    static engine::Until Loaded(std::shared_ptr<engine::AsyncOperation> op);
    DeviceBackKey backKey_;
    bool leaving_ = false;  // a scene change has been asked for; further picks and backs are ignored
    float barBase_ = 0.0f;  // the bar's share already filled when the load started
};

}  // namespace game
