// The on-screen note of a run that does not save its progress (the progress file cannot be read,
// or another copy of the game holds the data folder): a strip at the bottom of every scene, so
// the player learns it before playing, not from a log.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Engine;
class Scene;
class Text;
}  // namespace engine

namespace game {

class ProgressNotice : public engine::Component {
public:
    static constexpr int kSortingOrder = 880;  // under the notification banner, over the HUD
    static constexpr const char* kObjectName = "ProgressNotice";

    engine::Ref<engine::Text> label;

    // Adds the frame hook that puts the notice into each scene as it becomes active, while
    // Tov_SaveLoad::SavingDisabledReason() says why saving is off.
    static void Install(engine::Engine& engine);
    // Shows `text` in `scene` (making the strip when there is none); null for an empty text.
    static ProgressNotice* ShowIn(engine::Scene& scene, const std::string& text);
};

}  // namespace game
