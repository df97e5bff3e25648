// Result of an advert request, as the partner SDK reports it.
#pragma once

#include <cstdint>
#include <functional>

namespace Orv {

enum class AdState : int32_t {
    ERROR = 0,
    SUCC = 1,
    SHOW = 2,
    CLOSE = 3,
    CLICK = 4,
};

// The game's callback of an advert request; may be empty.
using AdCallback = std::function<void(AdState)>;

}  // namespace Orv
