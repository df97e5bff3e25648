// PlayControl: whether the player has the gameplay scene in hand yet. While a level's intro holds
// it (the fly-over, the typed briefing) nothing hurts the hero and no enemy takes the hero as
// its target; a scene where nothing holds it (no intro, a test) is always in the player's hands.
#pragma once

#include "engine/scene/Scene.h"

namespace game {

class PlayControl : public engine::SceneSystem {
public:
    explicit PlayControl(engine::Scene&) {}

    // True while the intro of `scene`'s level holds the player's control back.
    static bool Held(const engine::Scene& scene);
    static void Hold(engine::Scene& scene, bool held);

private:
    bool held_ = false;
};

}  // namespace game
