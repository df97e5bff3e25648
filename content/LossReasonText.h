// The loss panel's reason as the mode and the level have it: the countdown and an empty health
// bar both report reason 0, but free roam and untimed levels have no clock to run out, and on a
// timed level the hero's health tells which of the two it was.
#pragma once

#include <string>

#include "combat/HealthManager.h"
#include "engine/core/Component.h"
#include "game_flow/Tov_GameController.h"

namespace content {

inline constexpr const char* kDestroyedReason = "You have been destroyed !";
inline constexpr const char* kTimeUpReason = "Out of time !";

class LossReasonText : public engine::Component {
public:
    engine::Ref<game::Tov_GameController> Controller;
    engine::Ref<game::HealthManager> Health;

    void Start() override;
    void LateUpdate() override;

private:
    bool timed_ = false;
    bool settled_ = false;
};

}  // namespace content
