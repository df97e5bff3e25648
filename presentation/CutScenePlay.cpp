#include "presentation/CutScenePlay.h"

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "game_flow/GameManager.h"
#include "game_flow/StoredSettings.h"

namespace game {

using namespace engine;

void CutScenePlay::Awake() {
    Time::SetTimeScale(1.0f);
    if (!StoredSettings::IsStory() || GameManager::Instance().CurrentLevel != 1) {
        Project->SetActive(true);
        return;
    }
    // A missing cut-scene object must not keep the level hidden: the reveal still runs.
    Scene::Guard(this, "Awake", [&] { CuTscene->SetActive(true); });
    StartSequence(RevealAfterCutScene());
    StartSequence(PlaySoundLater());
}

Sequence CutScenePlay::RevealAfterCutScene() {
    co_await WaitSeconds(Wait);
    Project->SetActive(true);
    if (SceneObject* cut = CuTscene.Get()) cut->SetActive(false);
}

Sequence CutScenePlay::PlaySoundLater() {
    co_await WaitSeconds(SoundWait);
    Source->Play();
}

}  // namespace game
