// One loss reason: its icon and text on the failure panel.
#pragma once

#include <string>

#include "engine/ui/Sprite.h"

namespace game {

struct GameOver {
    engine::SpriteRef Icon;
    std::string Reason;
};

}  // namespace game
