// The character selection's controller: shows the roster one character at a time on the display
// spot with its stats and lock state, buys coin-bought characters, opens level-gated ones by the
// unlocked level count, and loads the next scene once ModeSelection has the mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game_flow/DeviceBackKey.h"
#include "game_flow/PlayerAttributes.h"
#include "game_flow/Scenes.h"
#include "game_flow/Selection_Elements.h"

namespace game {

class Tov_PlayerSelection : public engine::Component {
public:
    Scenes PreviousScene = Scenes::MainMenu;     // the back action
    Scenes NextScene = Scenes::LevelSelection;   // loaded in story mode
    Selection_Elements Selection_UI;
    std::vector<PlayerAttributes> Players;       // the roster
    engine::Ref<engine::Transform> vehicleDropPosition;  // display spot of the shown character
    engine::Ref<engine::Text> TipsText;          // shown for a moment when the coins are short
    bool LoadingSequence = false;                // pause before the next scene loads
    std::shared_ptr<engine::AsyncOperation> async;  // the load in progress, if any
    int32_t current = 0;                         // index of the shown character
    // Close and back buttons of panels over the selection (coin store, mode panel): the back key
    // presses the first one shown instead of leaving the scene.
    std::vector<engine::Ref<engine::Button>> BackKeyButtons;

    static constexpr float kLoadingPause = 3.0f;  // seconds of game time, with LoadingSequence
    static constexpr float kFullAt = 0.9f;        // load progress from which the bar shows full
    static constexpr float kTipSeconds = 1.0f;

    // Bar and loading screen reset, the start-up load if needed, the roster's locks, the showcase.
    void Start() override;
    // The back key, the fill bar of a running load, and the coin balance.
    void Update() override;

    // The start-up load of the progress file.
    void InitializeGame();
    // Copies the saved lock states onto the roster, by position.
    void LocalLoadSavedPlayersData();
    // Writes the roster's names and lock states into the progress file and saves it.
    void LocalSavePlayersData();
    // Redraws the showcase for `current`.
    void UpdateUI();
    // Browse buttons.
    void Previous();
    void Next();
    // Buy button: buys the shown character for its price, or flashes the tip when coins are short.
    void BuyCurrentPlayerWithCashPrice();
    // Hides TipsText (a delayed call).
    void TipsText1();
    // Records the shown character and loads the scene of the stored mode.
    void PlayLevels();
    // Loading screen, optional pause, then the asynchronous load of `sceneName`.
    engine::Sequence LoadScene(std::string sceneName);
    // Back button and back key: loads PreviousScene synchronously.
    void BackBtn();

    GS_METHODS();

private:
    PlayerAttributes* Shown();
    DeviceBackKey backKey_;
    bool leaving_ = false;  // a scene change has been asked for; further ones are ignored
};

}  // namespace game
