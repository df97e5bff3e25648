#include "game_flow/Tov_SplashScreen.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Tov_SplashScreen, Component)

void Tov_SplashScreen::Start() {
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    // The screen is kept awake by the window itself (the desktop build never lets the screen
    // saver in while it runs); the frame rate is ours to ask for.
    Time::SetTargetFrameRate(kTargetFrameRate);
    if (!GameManager::Instance().Initialized) InitializeGame();
    StartSequence(StartGame());
}

void Tov_SplashScreen::InitializeGame() { Tov_SaveLoad::InitializeGame(); }

Sequence Tov_SplashScreen::StartGame() {
    co_await WaitSeconds(WaitTime);
    SceneManager::LoadScene(SceneName(NextScene));
}

}  // namespace game
