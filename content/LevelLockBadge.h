// A lock drawn on a story level's button while the level is closed (the controller makes the
// button non-interactable and empties its number).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace content {

class LevelLockBadge : public engine::Component {
public:
    engine::Ref<engine::Button> Level;
    engine::Ref<engine::SceneObject> Lock;

    void LateUpdate() override;
};

}  // namespace content
