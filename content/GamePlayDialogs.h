// The gameplay scene's panels: the result panels, the pause menu and the two panels it opens
// (help, leave the level), and the loading screen. Each panel dims the game and shows its content
// in a window; a panel opened from the pause menu is drawn over it and gives it back when closed.
#pragma once

#include "engine/core/Object.h"
#include "engine/scene/Scene.h"
#include "game_flow/Tov_GameController.h"

namespace content {

// Builds the panels on their own canvas and hands them to the controller.
void BuildGamePlayDialogs(engine::Scene& scene, game::Tov_GameController& c,
                          const engine::Ref<game::Tov_GameController>& ctrl);

}  // namespace content
