// The main menu's controller: the play button and the progress reset. The main menu has no
// per-frame work and ignores the device's back key.
#pragma once

#include "engine/core/Component.h"
#include "game_flow/Scenes.h"

namespace game {

class Tov_MainMenu : public engine::Component {
public:
    Scenes NextScene = Scenes::PlayerSelection;  // loaded by the play button

    static constexpr int kTargetFrameRate = 60;

    // Time scale 1, frame rate, audio on, then the start-up load if needed.
    void Start() override;
    // The start-up load of the progress file.
    void InitializeGame();
    // Play button: loads NextScene synchronously.
    void PlayBtn();
    // Reset button: forgets the progress and writes a fresh file.
    void ResetSaveData();

    GS_METHODS();
};

}  // namespace game
