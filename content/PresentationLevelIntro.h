// The start of a level in the gameplay scene: story level 1's opening cut-scene (a camera flight
// over the city with its own sound), the instruction panel that types every level's instruction,
// and level 1's tutorial walk, which is that level's first objective.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace game {
class Tov_GameController;
}

namespace content {

// Names of the objects the intro adds.
inline constexpr const char* kIntroProjectName = "Project";  // parent of what the cut-scene hides
inline constexpr const char* kCutSceneName = "CutScene";
inline constexpr const char* kCutScenePlayName = "CutScenePlay";
inline constexpr const char* kInstructionPanelName = "InstructionPanel";
inline constexpr const char* kTutorialName = "Tutorial";
inline constexpr const char* kTutorialSkipName = "SkipTutorialButton";
// Holds the player's control back until the fly-over and the briefing are over (IntroGate).
inline constexpr const char* kIntroGateName = "IntroGate";

// Seconds of the opening cut-scene, and of game time before its sound starts.
inline constexpr float kCutSceneSeconds = 8.0f;
inline constexpr float kCutSceneSoundDelay = 0.5f;
// Real seconds between typed letters.
inline constexpr float kInstructionLetterPause = 0.04f;

// The tutorial's messages, in the order shown, as a touch screen words them.
const std::vector<std::string>& TutorialMessages();
// The same messages for the keyboard and mouse and for a game controller.
const std::vector<std::string>& TutorialMessagesForKeys();
const std::vector<std::string>& TutorialMessagesForController();

// Adds the intro to the gameplay scene. Call it once the level controller's levels and the HUD
// canvas ("HUDCanvas") exist: the HUD is hidden with the level while the cut-scene plays, and
// the tutorial becomes level 1's first objective.
void AddLevelIntro(engine::Scene& scene, game::Tov_GameController& controller);

}  // namespace content
