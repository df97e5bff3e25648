// BossAI: marks a boss and binds to the view cone of its own object; no behaviour of its own.
#pragma once

#include "engine/core/Component.h"
#include "enemies/FieldOfView.h"

namespace game {

class BossAI : public engine::Component {
public:
    float WaitForCheckEnemyInRange = 0.0f;  // kept for the scenes; nothing reads it

    void Start() override;
    FieldOfView* view() const { return View.Get(); }

private:
    engine::Ref<FieldOfView> View;
};

}  // namespace game
