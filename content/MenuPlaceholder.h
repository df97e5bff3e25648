// Stand-in controller of a menu scene until the real menus arrive: does what every scene
// controller does when it starts (time scale 1, audio on, the start-up load once per process) and
// can move on to the next scene by itself (the splash screen does).
#pragma once

#include "engine/core/Component.h"
#include "game_flow/Scenes.h"

namespace game {

class MenuPlaceholder : public engine::Component {
public:
    Scenes NextScene = Scenes::MainMenu;
    float AutoAdvanceAfter = -1.0f;  // seconds of game time; negative: wait for a button

    void Start() override;
    void InitializeGame();
    // Loads NextScene.
    void Advance();

    GS_METHODS();
};

}  // namespace game
