/*
 * Puts the engine back to normal running state, makes sure progress is loaded, and passes the
 * menu's buttons on to the scene loader and the progress store.
 */
#include "game_flow/Tov_MainMenu.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Tov_MainMenu, Component, GS_M(Tov_MainMenu, PlayBtn), GS_M(Tov_MainMenu, ResetSaveData))

void Tov_MainMenu::Start() {
    // The gameplay result panel slows time and pauses audio, so both are restored here.
    Time::SetTimeScale(1.0f);
    Time::SetTargetFrameRate(kTargetFrameRate);
    AudioListener::SetPause(false);
    if (!GameManager::Instance().Initialized) InitializeGame();
}

void Tov_MainMenu::InitializeGame() { Tov_SaveLoad::InitializeGame(); }

void Tov_MainMenu::PlayBtn() { SceneManager::LoadScene(SceneName(NextScene)); }

void Tov_MainMenu::ResetSaveData() { Tov_SaveLoad::ResetProgress(); }

}  // namespace game
