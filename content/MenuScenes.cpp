#include "content/MenuScenes.h"

#include <string>

#include "content/GamePlayScene.h"
#include "content/MenuPlaceholder.h"
#include "content/UiKit.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_SaveLoad.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

const Color kMenuBackground{0.08f, 0.10f, 0.16f, 1.0f};

// The menu's canvas with its background and title; the controller sits on the canvas.
SceneObject* MenuFrame(Scene& scene, const std::string& title, Scenes next, float autoAdvance) {
    SceneObject* canvas = MakeCanvas(scene, "MenuCanvas", 0);
    MenuPlaceholder& menu = canvas->AddComponent<MenuPlaceholder>();
    menu.NextScene = next;
    menu.AutoAdvanceAfter = autoAdvance;
    SceneObject* panel = MakePanel(scene, "Background", canvas->transform(), kMenuBackground);
    MakeLabel(scene, "Title", panel->transform(), title, 56, {0.5f, 1.0f}, {0, -90}, {900, 90});
    return panel;
}

void Load(Scenes s) { SceneManager::LoadScene(SceneName(s)); }

}  // namespace

void BuildSplashScreen(Scene& scene) { MenuFrame(scene, "GEARSHIFT", Scenes::MainMenu, kSplashSeconds); }

void BuildMainMenu(Scene& scene) {
    SceneObject* panel = MenuFrame(scene, "Main Menu", Scenes::PlayerSelection, -1.0f);
    MakeButton(scene, "PlayButton", panel->transform(), "Play", {0.5f, 0.5f}, {0, 40},
               [] { Load(Scenes::PlayerSelection); });
    MakeButton(scene, "ResetButton", panel->transform(), "Reset Progress", {0.5f, 0.5f}, {0, -60},
               [] { Tov_SaveLoad::ResetProgress(); });
}

void BuildPlayerSelection(Scene& scene) {
    SceneObject* panel = MenuFrame(scene, "Choose a Mode", Scenes::LevelSelection, -1.0f);
    MakeButton(scene, "StoryButton", panel->transform(), "Story", {0.5f, 0.5f}, {-160, 0}, [] {
        StoredSettings::SetMode(GameModes::Story);
        Load(Scenes::LevelSelection);
    });
    MakeButton(scene, "FreeRoamButton", panel->transform(), "Free Roam", {0.5f, 0.5f}, {160, 0}, [] {
        StoredSettings::SetMode(GameModes::FreeRoam);
        Load(Scenes::GamePlay);
    });
    MakeButton(scene, "BackButton", panel->transform(), "Back", {0.0f, 0.0f}, {170, 70},
               [] { Load(Scenes::MainMenu); }, {220, 70});
}

void BuildLevelSelection(Scene& scene) {
    SceneObject* panel = MenuFrame(scene, "Choose a Level", Scenes::GamePlay, -1.0f);
    for (int level = 1; level <= kPlayableLevels; ++level) {
        const int column = (level - 1) % 3, row = (level - 1) / 3;
        MakeButton(scene, "Level" + std::to_string(level), panel->transform(), "Level " + std::to_string(level),
                   {0.5f, 0.5f}, {-300.0f + 300.0f * column, 60.0f - 120.0f * row}, [level] {
                       // Only unlocked levels start.
                       if (!SaveData::Instance || level > SaveData::Instance->Level) return;
                       GameManager::Instance().CurrentLevel = level;
                       Load(Scenes::GamePlay);
                   });
    }
    MakeButton(scene, "BackButton", panel->transform(), "Back", {0.0f, 0.0f}, {170, 70}, [] {
        Settings::SetInt(StoredSettings::SHOW_GARAGE, 1);
        Load(Scenes::PlayerSelection);
    }, {220, 70});
}

}  // namespace content
