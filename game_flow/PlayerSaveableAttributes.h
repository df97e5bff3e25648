// One character's entry in the progress file: its roster name and whether it is still locked.
#pragma once

#include <string>

namespace game {

struct PlayerSaveableAttributes {
    std::string Name;    // informational; characters are matched by position in the roster
    bool Locked = false;  // true while the character still has to be bought or unlocked

    bool operator==(const PlayerSaveableAttributes&) const = default;
};

}  // namespace game
