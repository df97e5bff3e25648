/*
 * Start settles the reason once where no clock can run out; on a timed level LateUpdate waits
 * until the loss panel's text is showing and then chooses by the hero's remaining health.
 */
#include "content/LossReasonText.h"

#include "engine/core/SceneObject.h"
#include "game_flow/GameManager.h"
#include "game_flow/StoredSettings.h"

namespace content {

using namespace engine;
using namespace game;

void LossReasonText::Start() {
    Tov_GameController* c = Controller.Get();
    if (!c || c->States.empty()) return;
    const Level_Data* level = StoredSettings::IsStory() ? c->PlayedLevel() : nullptr;
    timed_ = level && level->isTimeBased;
    if (timed_) return;
    c->States[0].Reason = kDestroyedReason;
    if (c->States.size() > 1) c->States[0].Icon = c->States[1].Icon;  // no clock either
}

void LossReasonText::LateUpdate() {
    if (!timed_ || settled_) return;
    Tov_GameController* c = Controller.Get();
    Text* text = c ? c->Game_Elements.GameOverText.Get() : nullptr;
    // settled_ stays false until the text is active in the hierarchy, so the choice is made once,
    // on the health found at that moment.
    if (!text || !GameManager::Instance().GameStatus || !text->gameObject().activeInHierarchy()) return;
    const HealthManager* h = Health.Get();
    const bool destroyed = h && h->Health <= 0.0f;
    text->text = destroyed ? kDestroyedReason : kTimeUpReason;
    if (Image* logo = c->Game_Elements.GameOverLogo.Get(); logo && destroyed && c->States.size() > 1)
        logo->sprite = c->States[1].Icon;
    settled_ = true;
}

}  // namespace content
