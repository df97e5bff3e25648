// The mode panel of the character selection: free roam (open from 10 unlocked story levels) or
// story mode. It sits on the object of Tov_PlayerSelection, which loads the chosen mode's scene.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game_flow/StoredSettings.h"

namespace game {

class Tov_PlayerSelection;

class ModeSelection : public engine::Component {
public:
    engine::Ref<engine::SceneObject> ModeSelectionPanel;      // the mode buttons
    engine::Ref<engine::SceneObject> CharaterSelectionPanel;  // the character browser
    engine::Ref<engine::Button> FreeMode;                     // free-roam button
    engine::Ref<engine::SceneObject> Lock;                    // drawn over FreeMode while it is closed

    static constexpr int32_t kFreeRoamLevel = 10;  // unlocked levels that open free roam
    // The same, as the scene sets it: a game with fewer than ten levels opens free roam once all
    // of them are won, or free roam could never be reached from the menus.
    int32_t FreeRoamLevel = kFreeRoamLevel;

    // Confirm button of the character panel: opens the mode panel.
    void OnNext();
    // Opens free roam from FreeRoamLevel unlocked levels on; closes it below.
    void LoadPlayerCoins();
    // Mode buttons: store the mode, then load its scene.
    void OnFreeRoam();
    void OnStoryMode();
    // Back button of the mode panel: the character panel again.
    void OnBack();

    GS_METHODS();

private:
    void Choose(GameModes mode);
};

}  // namespace game
