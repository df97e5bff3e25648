#include "presentation/IntroGate.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "game_flow/GameManager.h"
#include "game_flow/PlayControl.h"
#include "presentation/AutoType.h"
#include "presentation/CutScenePlay.h"
#include "presentation/GameTutorial.h"

namespace game {

using namespace engine;

namespace {
// Presses that play the game: one of them during the briefing means the player has taken over.
const char* const kPlayButtons[] = {"Jump", "Fire", "Fire2", "Zoom"};
const char* const kMoveAxes[] = {"Joystick Move X", "Joystick Move Y"};
constexpr float kMoveThreshold = 0.5f;

bool Acted() {
    for (const char* b : kPlayButtons)
        if (Input::GetButtonDown(b)) return true;
    for (const char* a : kMoveAxes)
        if (std::fabs(Input::GetAxis(a)) > kMoveThreshold) return true;
    return false;
}

// Any key, mouse button, click or tap of this frame; Escape keeps to the pause and F11 to the
// full screen.
bool AnyPress() {
    for (int k = static_cast<int>(KeyCode::A); k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (key == KeyCode::Escape || key == KeyCode::F11) continue;
        if (Input::GetKeyDown(key)) return true;
    }
    for (int m = 0; m < 3; ++m)
        if (Input::GetMouseButtonDown(m)) return true;
    return !Input::clicks().empty() || Acted();
}
}  // namespace

bool IntroGate::IntroShows() const {
    if (const CutScenePlay* c = CutScene.Get(); c && c->Playing()) return true;
    if (const AutoType* b = Briefing.Get())
        if (const SceneObject* panel = b->InstructionPanel.Get()) return panel->activeInHierarchy();
    return false;
}

void IntroGate::Start() {
    GameManager& gm = GameManager::Instance();
    retry_ = gm.Retrying;
    gm.Retrying = false;
    if (retry_) {
        // The player has seen all of it: straight into the level.
        if (CutScenePlay* c = CutScene.Get()) c->Skip();
        if (AutoType* b = Briefing.Get()) b->OnOKButton();
    }
    Hold(IntroShows());
    if (!IntroShows()) open_ = true;
}

void IntroGate::Hold(bool held) { PlayControl::Hold(gameObject().scene(), held); }

void IntroGate::TakeOver() {
    open_ = true;
    Hold(false);
    if (timerHeld_) GameManager::Instance().ResumeTimer();
    timerHeld_ = false;
}

void IntroGate::Update() {
    // The tutorial starts with level 1's first objective, after the gate's own start.
    if (retry_)
        if (GameTutorial* t = Tutorial.Get(); t && t->isActiveAndEnabled() && !t->Done()) t->Skip();
    if (GameTutorial* t = Tutorial.Get(); t && Input::GetKeyDown(KeyCode::Tab) && t->isActiveAndEnabled()) t->Skip();
    if (open_) return;
    CutScenePlay* cut = CutScene.Get();
    AutoType* briefing = Briefing.Get();
    if (cut && cut->Playing()) {
        if (AnyPress()) cut->Skip();
        return;  // the same press does not also close the briefing that comes next
    }
    if (briefing && IntroShows()) {
        if (Acted()) {
            briefing->OnOKButton();
        } else if (briefing->Typing() && AnyPress()) {
            briefing->Finish();
        }
    }
    if (!IntroShows()) TakeOver();
}

void IntroGate::LateUpdate() {
    // The countdown's first tick has run this frame (it shows the full time less one second):
    // from here it stands still until the player takes over.
    if (!firstFrame_) return;
    firstFrame_ = false;
    if (!open_) {
        GameManager::Instance().PauseTimer();
        timerHeld_ = true;
    }
}

}  // namespace game
