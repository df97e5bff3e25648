// BulletsTracker: on the HUD; shows the hero's magazine count each frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace game {

class BulletsTracker : public engine::Component {
public:
    engine::Ref<engine::Text> BulletAmount;

    void Update() override;
};

}  // namespace game
