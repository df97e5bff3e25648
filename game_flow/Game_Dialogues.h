// The gameplay scene's UI elements the level controller drives.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// Panels are held as whole objects, while parts with changing content are held as their Image or
// Text component.
struct Game_Dialogues {
    engine::Ref<engine::SceneObject> LevelComplete;
    engine::Ref<engine::SceneObject> FinalComplete;
    engine::Ref<engine::SceneObject> LevelFailed;
    engine::Ref<engine::SceneObject> ReasonObject;
    // This image and the text below match the two fields of a GameOver entry, its Icon and its
    // Reason.
    engine::Ref<engine::Image> GameOverLogo;
    engine::Ref<engine::Text> GameOverText;
    engine::Ref<engine::SceneObject> GameExit;
    engine::Ref<engine::SceneObject> PauseMenu;
    engine::Ref<engine::SceneObject> HelpScreen;
    engine::Ref<engine::SceneObject> LoadingScreen;
    engine::Ref<engine::SceneObject> Timer;
    // The text component, apart from the Timer object above.
    engine::Ref<engine::Text> Timer_txt;
    engine::Ref<engine::Text> InstructionText;
};

}  // namespace game
