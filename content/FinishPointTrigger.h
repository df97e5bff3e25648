// Marks where a story objective is done: reports GameManager.TaskComplete once when the hero (an
// active object tagged "Player") comes within `radius` of it. It runs only while its object is
// active, which the level controller does for the current objective alone.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace game {

class FinishPointTrigger : public engine::Component {
public:
    float radius = 4.0f;  // metres from the marker's centre

    void Update() override;
    bool reported() const { return reported_; }

private:
    engine::Ref<engine::SceneObject> hero_;
    bool reported_ = false;
};

}  // namespace game
