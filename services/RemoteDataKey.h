// Keys of the partner's remote switches; the text sent to Java is the member's own name.
#pragma once

#include <cstdint>
#include <string>

namespace Orv {

enum class RemoteDataKey : int32_t {
    is_shen_he = 0,
    is_shield_area = 1,
};

inline std::string KeyText(RemoteDataKey key) {
    switch (key) {
        case RemoteDataKey::is_shen_he: return "is_shen_he";
        case RemoteDataKey::is_shield_area: return "is_shield_area";
    }
    return std::to_string(static_cast<int32_t>(key));
}

}  // namespace Orv
