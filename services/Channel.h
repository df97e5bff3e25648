// The distribution channel the partner SDK reports.
#pragma once

#include <cstdint>

namespace Orv {

enum class Channel : int32_t {
    NO = 0,  // no channel, and every platform other than Android
    MI = 1,
    OPPO = 2,
    VIVO = 3,
};

}  // namespace Orv
