/*
 * Start prepares a menu scene and, for a delay of zero or more, schedules Advance by name, so the
 * string given to Invoke must match the method registered in GS_M.
 */
#include "content/MenuPlaceholder.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(MenuPlaceholder, Component, GS_M(MenuPlaceholder, Advance))

void MenuPlaceholder::Start() {
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    if (!GameManager::Instance().Initialized) InitializeGame();
    if (AutoAdvanceAfter >= 0.0f) Invoke("Advance", AutoAdvanceAfter);
}

void MenuPlaceholder::InitializeGame() { Tov_SaveLoad::InitializeGame(); }

void MenuPlaceholder::Advance() { SceneManager::LoadScene(SceneName(NextScene)); }

}  // namespace game
