#include "content/Content.h"

#include "content/GamePlayScene.h"
#include "content/MenuScenes.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/Scenes.h"

namespace content {

using game::SceneName;
using game::Scenes;

void RegisterScenes() {
    // In the order of Scenes: the build index of each scene is its member's value.
    engine::SceneManager::SetBuildList({
        {SceneName(Scenes::SplashScreen), BuildSplashScreen},
        {SceneName(Scenes::MainMenu), BuildMainMenu},
        {SceneName(Scenes::LevelSelection), BuildLevelSelection},
        {SceneName(Scenes::PlayerSelection), BuildPlayerSelection},
        {SceneName(Scenes::GamePlay), BuildGamePlay},
    });
}

}  // namespace content
