/*
 * Converts between scene members and their names through one table indexed by the enum's value, so
 * the table must keep the enum's order.
 */
#include "game_flow/Scenes.h"

#include <array>

namespace game {

namespace {
constexpr std::array<std::string_view, 5> kNames{"SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection",
                                                 "GamePlay"};
}

std::string SceneName(Scenes scene) {
    auto i = static_cast<size_t>(scene);
    // A negative value becomes a huge size_t, so this one test also sends -1 to the number text
    // "-1".
    return i < kNames.size() ? std::string(kNames[i]) : std::to_string(static_cast<int32_t>(scene));
}

std::optional<Scenes> SceneFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Scenes>(i);
    return std::nullopt;
}

}  // namespace game
