/*
 * Chooses in Awake between showing the level at once and playing the cut-scene first. The
 * cut-scene runs on two timers: one reveals the level, the other starts the sound. Skip reaches
 * the same Reveal early.
 */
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
    playing_ = true;
    StartSequence(RevealAfterCutScene());
    StartSequence(PlaySoundLater());
}

void CutScenePlay::Reveal() {
    // Cleared first, so a later Skip does nothing even if showing the level fails.
    playing_ = false;
    Project->SetActive(true);
    if (SceneObject* cut = CuTscene.Get()) cut->SetActive(false);
}

void CutScenePlay::Skip() {
    if (!playing_) return;
    // Both timers must end first, or a skipped cut-scene could still start its sound and reveal
    // again.
    StopAllSequences();
    if (AudioSource* s = Source.Get()) s->Stop();
    Scene::Guard(this, "Skip", [this] { Reveal(); });
}

Sequence CutScenePlay::RevealAfterCutScene() {
    co_await WaitSeconds(Wait);
    Reveal();
}

Sequence CutScenePlay::PlaySoundLater() {
    co_await WaitSeconds(SoundWait);
    Source->Play();
}

}  // namespace game
