// Dresses the character selection's showcase: turns the shown robot slowly on its display spot
// and writes the shown character's name above its stats.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "game_flow/Tov_PlayerSelection.h"

namespace content {

class MenuShowcase : public engine::Component {
public:
    engine::Ref<game::Tov_PlayerSelection> Selection;
    engine::Ref<engine::Text> NameText;
    float TurnSpeed = 25.0f;  // degrees per second of game time

    void Update() override;
};

}  // namespace content
