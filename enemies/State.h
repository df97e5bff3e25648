// The melee enemy's states.
#pragma once

#include <cstdint>

namespace game {

enum class State : int32_t { Idle = 0, Rampage = 1, Patrol = 2, Chase = 3, Attack = 4, Dead = 5 };

}  // namespace game
