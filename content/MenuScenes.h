// The menu scenes: splash screen, main menu, character and mode selection (with the coin store)
// and the story level selection. Every button has a stable object name, so tests and the
// autoplay bot click through the menus as a person does.
#pragma once

#include <string>

#include "content/Roster.h"
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace content {

// Seconds the splash screen shows before the main menu.
constexpr float kSplashSeconds = 2.0f;
// The reminder notification the splash screen schedules a day ahead, and the one it fires when
// the game is put away while it shows.
inline constexpr const char* kReminderTitle = "Gearshift";
inline constexpr const char* kReminderText = "The city is waiting: come back and clear the streets!";
inline constexpr const char* kPausedReminderText = "Your robot is waiting where you left it.";
// Coins of the store's two rewarded-video offers.
constexpr int kSmallCoinOffer = 100;
constexpr int kLargeCoinOffer = 300;

// The level selection lays out one button per story level on its panel: in rows of `columns`,
// each cell `cell` apart and each button `button` large (six levels make two rows of three).
inline constexpr engine::Vec2 kLevelsPanelSize{900, 380};
struct LevelGrid {
    int columns = 1, rows = 1;
    engine::Vec2 cell, button;
    float scale = 1;  // of the button's texts and lock, against six levels' buttons
};
LevelGrid LevelGridFor(int levels);

// Button object names, by scene.
namespace buttons {
// Main menu.
inline constexpr const char* kPlay = "PlayButton";
inline constexpr const char* kResetProgress = "ResetProgressButton";  // asks first
inline constexpr const char* kConfirmReset = "ConfirmResetButton";
inline constexpr const char* kCancelReset = "CancelResetButton";
inline constexpr const char* kQuit = "QuitButton";  // desktop builds only
// Character selection: the character panel.
inline constexpr const char* kPreviousCharacter = "PreviousCharacterButton";
inline constexpr const char* kNextCharacter = "NextCharacterButton";
inline constexpr const char* kBuy = "BuyButton";
inline constexpr const char* kSelect = "SelectButton";  // confirms the shown character
inline constexpr const char* kStore = "StoreButton";    // opens the coin store
inline constexpr const char* kBack = "BackButton";      // also the level selection's
// Character selection: the mode panel.
inline constexpr const char* kStoryMode = "StoryModeButton";
inline constexpr const char* kFreeRoam = "FreeRoamButton";
inline constexpr const char* kModeBack = "ModeBackButton";
// Character selection: the coin store.
inline constexpr const char* kSmallOffer = "CoinOffer100Button";
inline constexpr const char* kLargeOffer = "CoinOffer300Button";
inline constexpr const char* kStoreClose = "StoreCloseButton";  // also the back key's while open
// Main menu: the partner's pages.
inline constexpr const char* kPrivacy = "PrivacyButton";
inline constexpr const char* kMoreGames = "MoreGamesButton";
// Level selection: the level buttons are named "1" to "6".
}  // namespace buttons

// What the closed free-roam button says, for the unlocked level count that opens it.
std::string FreeRoamLockText(int freeRoamLevel);

void BuildSplashScreen(engine::Scene& scene);
void BuildMainMenu(engine::Scene& scene);
void BuildPlayerSelection(engine::Scene& scene);
void BuildLevelSelection(engine::Scene& scene);

}  // namespace content
