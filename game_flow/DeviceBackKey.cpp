#include "game_flow/DeviceBackKey.h"

#include "engine/input/Input.h"

namespace game {

using engine::Input;
using engine::KeyCode;

bool DeviceBackKey::Held() {
    const bool down = Input::GetKeyDown(KeyCode::Escape);
    const bool held = Input::GetKey(KeyCode::Escape) || down;
    if (!armed_) {
        if (held && !down) return false;  // still the press from the previous scene
        armed_ = true;
    }
    return held;
}

}  // namespace game
