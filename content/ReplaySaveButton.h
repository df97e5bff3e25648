// The pause menu's "Save Replay" button: asks the window to keep what was played so far as a
// replay (engine/replay/ReplayKeeping.h), and its label tells how that went.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"

namespace content {

inline constexpr const char* kSaveReplayButton = "SaveReplayButton";

// Keeps the button's label in step with the save it asked for.
class ReplaySaveLabel : public engine::Component {
public:
    engine::Ref<engine::Text> Label;

    // The button was clicked: from now the label follows the save.
    void Clicked();
    void OnEnable() override;
    void Update() override;

private:
    bool clicked_ = false;
    bool refused_ = false;  // nothing keeps this run (headless, a replay)
};

// Adds the button under `menu`, centred `offset` pixels from the menu's centre.
void BuildReplaySaveButton(engine::Scene& scene, engine::Transform& menu, engine::Vec2 offset, engine::Vec2 size);

}  // namespace content
