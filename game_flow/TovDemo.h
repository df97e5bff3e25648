// Button targets for trying the level flow by hand: each forwards to GameManager.
#pragma once

#include "engine/core/Component.h"

namespace game {

class TovDemo : public engine::Component {
public:
    void TaskComplete();
    void GameLoose(int index);
    void PauseTimer();
    void ResumeTimer();

    GS_METHODS();
};

}  // namespace game
