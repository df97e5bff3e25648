#include "content/FinishPointTrigger.h"

#include "engine/scene/Scene.h"
#include "game_flow/GameManager.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

void FinishPointTrigger::Update() {
    if (reported_) return;
    // The hero's forms take turns being active, so look again whenever the one we had went away.
    if (!hero_ || !hero_->activeInHierarchy()) hero_ = gameObject().scene().FindWithTag(contract::kPlayerTag);
    SceneObject* hero = hero_.Get();
    if (!hero) return;
    if (Distance(hero->transform().position(), transform().position()) > radius) return;
    reported_ = true;
    GameManager::Instance().TaskComplete();
}

}  // namespace game
