// Kinds of hit box: the limb or weapon a blow comes from.
#pragma once

#include <cstdint>

namespace game {

enum class ColliderType : int32_t { RightHand = 0, LeftHand = 1, RightKick = 2, LeftKick = 3, Sword = 4, Base = 5 };

}  // namespace game
