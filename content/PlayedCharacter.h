// The character chosen in the selection made the hero of the gameplay scene: its Speed, Handling
// and Acceleration applied to the motor's and the car's tuning when the scene starts (its model
// and the Manager's paint give its looks).
#pragma once

#include "content/Roster.h"
#include "engine/core/Component.h"
#include "engine/kits/Vehicle.h"
#include "hero/TPCharacter.h"

namespace content {

class PlayedCharacter : public engine::Component {
public:
    engine::Ref<game::TPCharacter> Motor;
    engine::Ref<engine::Vehicle> Car;

    // The roster index played (GameManager.CurrentPlayer), once started.
    int played() const { return played_; }
    void Start() override;

private:
    int played_ = -1;
};

}  // namespace content
