/*
 * Passes each call straight to the GameManager singleton and keeps no state of its own. GameLoose
 * has a hand-written entry in the method table because its argument arrives there as a float and
 * has to be cut to an int.
 */
#include "game_flow/TovDemo.h"

#include "game_flow/GameManager.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(TovDemo, Component, GS_M(TovDemo, TaskComplete), GS_M(TovDemo, PauseTimer),
                  GS_M(TovDemo, ResumeTimer),
                  (MethodEntry{"GameLoose",
                               [](Component* c, float v) { static_cast<TovDemo*>(c)->GameLoose(static_cast<int>(v)); },
                               true}))

void TovDemo::TaskComplete() { GameManager::Instance().TaskComplete(); }
void TovDemo::GameLoose(int index) { GameManager::Instance().GameLoose(index); }
void TovDemo::PauseTimer() { GameManager::Instance().PauseTimer(); }
void TovDemo::ResumeTimer() { GameManager::Instance().ResumeTimer(); }

}  // namespace game
