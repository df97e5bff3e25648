// The splash screen's controller: loads the progress once for the process, shows the splash for
// WaitTime seconds and moves on to NextScene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "game_flow/Scenes.h"

namespace game {

class Tov_SplashScreen : public engine::Component {
public:
    Scenes NextScene = Scenes::MainMenu;  // loaded after the wait
    float WaitTime = 2.0f;                // seconds of game time the splash stays

    static constexpr int kTargetFrameRate = 60;

    // Time scale 1, audio on, frame rate; the start-up load if needed; then StartGame.
    void Start() override;
    // The start-up load of the progress file.
    void InitializeGame();
    // Waits WaitTime, then loads NextScene synchronously.
    engine::Sequence StartGame();

    GS_METHODS();
};

}  // namespace game
