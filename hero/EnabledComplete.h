// EnabledComplete: hides both of the hero's forms whenever its own object becomes active (a
// screen that takes the hero out of play).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class EnabledComplete : public engine::Component {
public:
    engine::Ref<engine::SceneObject> PlayerCar;
    engine::Ref<engine::SceneObject> PlayerRobot;

    void OnEnable() override;
};

}  // namespace game
