/*
 * Owns the single GameManager and passes gameplay events on to the level controller. TaskComplete
 * and GameLoose change the shared state first and then call OnLevelCheck, so the new values are in
 * place when it runs. The controller is looked up in the active scene on each call, so no pointer
 * to it is kept across a scene change.
 */
#include "game_flow/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "game_flow/SceneContract.h"
#include "game_flow/Tov_GameController.h"

namespace game {

using namespace engine;

GameManager& GameManager::Instance() {
    if (!instance) instance = new GameManager();  // never destroyed: it outlives every scene
    return *instance;
}

Tov_GameController* GameManager::Controller(const char* operation) {
    Scene* scene = Scene::Active();
    SceneObject* holder = scene ? scene->FindWithTag(contract::kGameControllerTag) : nullptr;
    Tov_GameController* c = holder ? holder->GetComponent<Tov_GameController>() : nullptr;
    if (!c)
        Log::Error(std::string("GameManager.") + operation +
                   ": no level controller on an object tagged GameController in this scene.");
    return c;
}

void GameManager::TaskComplete() {
    // At 0 the count stays put, yet the level check still runs.
    if (Objectives >= 1) --Objectives;
    if (Tov_GameController* c = Controller("TaskComplete")) c->OnLevelCheck(0);
}

void GameManager::GameLoose(int reasonIndex) {
    // An unset GameStatus compares unequal to the text, so the first loss gets through. The status
    // is set before the controller lookup and stays set even when none is found.
    if (GameStatus == "Loose") {
        Log::Warning("Game loose being called multiple times !");
        return;
    }
    GameStatus = "Loose";
    if (Tov_GameController* c = Controller("GameLoose")) c->OnLevelCheck(reasonIndex);
}

void GameManager::PauseTimer() {
    if (Tov_GameController* c = Controller("PauseTimer")) c->TimerPaused = true;
}

void GameManager::ResumeTimer() {
    if (Tov_GameController* c = Controller("ResumeTimer")) c->TimerPaused = false;
}

}  // namespace game
