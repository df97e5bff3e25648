// The game's scenes. Scene changes go by the member's name, which is also the scene's name in the
// build list (registered in this order).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

enum class Scenes : int32_t {
    SplashScreen = 0,
    MainMenu = 1,
    LevelSelection = 2,
    PlayerSelection = 3,
    GamePlay = 4,
};

// The member's name ("GamePlay" for Scenes::GamePlay).
std::string SceneName(Scenes scene);
// The member with that name, or nothing.
std::optional<Scenes> SceneFromName(std::string_view name);

}  // namespace game
