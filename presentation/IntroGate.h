// IntroGate: the start of a level belongs to its intro until the player takes over. While story
// level 1's fly-over plays or the typed briefing is open, PlayControl holds the scene (nothing
// hurts the hero, no enemy takes it as a target) and the level's countdown stands still. Any key,
// click or tap skips the fly-over; one during the typing shows the whole briefing; moving,
// jumping, striking, aiming or firing closes the briefing and hands the player control, as OK
// does. A level started by Retry skips its fly-over, briefing and tutorial.
#pragma once

#include "engine/core/Component.h"

namespace game {

class CutScenePlay;
class AutoType;
class GameTutorial;

class IntroGate : public engine::Component {
public:
    engine::Ref<CutScenePlay> CutScene;
    engine::Ref<AutoType> Briefing;
    engine::Ref<GameTutorial> Tutorial;  // level 1's; a retry skips it

    // The player has control: the fly-over and the briefing are over.
    bool Open() const { return open_; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    bool IntroShows() const;
    void Hold(bool held);
    void TakeOver();

    bool open_ = false;
    bool timerHeld_ = false;
    bool firstFrame_ = true;
    bool retry_ = false;
};

}  // namespace game
