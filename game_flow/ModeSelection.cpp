/*
 * Switches between the character panel and the mode panel and starts the chosen mode. OnNext opens
 * the mode panel and refreshes the free-roam lock, and both mode buttons end in Choose.
 */
#include "game_flow/ModeSelection.h"

#include <string>

#include "engine/core/Log.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_PlayerSelection.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(ModeSelection, Component, GS_M(ModeSelection, OnNext), GS_M(ModeSelection, OnFreeRoam),
                  GS_M(ModeSelection, OnStoryMode), GS_M(ModeSelection, OnBack))

namespace {
// An empty reference is skipped, so a scene may leave a panel or the lock unset.
void Show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.Get()) p->SetActive(on);
}
}  // namespace

void ModeSelection::OnNext() {
    Show(ModeSelectionPanel, true);
    Show(CharaterSelectionPanel, false);
    LoadPlayerCoins();
}

void ModeSelection::LoadPlayerCoins() {
    // Without a save record one level counts as unlocked.
    const int32_t level = SaveData::Instance ? SaveData::Instance->UnlockedLevels() : 1;
    Log::Info(std::to_string(level));
    Button* button = FreeMode.Get();
    // With a limit of 10, level 9 locks the button and 10 opens it. Both branches set button and
    // lock, so a repeated call corrects an earlier state.
    if (level < FreeRoamLevel) {
        if (button) button->interactable = false;
        Show(Lock, true);
    } else {
        if (button) button->interactable = true;
        Show(Lock, false);
    }
}

void ModeSelection::OnFreeRoam() { Choose(GameModes::FreeRoam); }

void ModeSelection::OnStoryMode() { Choose(GameModes::Story); }

void ModeSelection::Choose(GameModes mode) {
    Show(ModeSelectionPanel, false);
    // Stored before PlayLevels, which loads the scene of the chosen mode.
    StoredSettings::SetMode(mode);
    // The selection controller shares this object; without it the scene is wrongly put together.
    Ref<Tov_PlayerSelection>(GetComponent<Tov_PlayerSelection>())->PlayLevels();
}

void ModeSelection::OnBack() {
    Show(CharaterSelectionPanel, true);
    Show(ModeSelectionPanel, false);
}

}  // namespace game
