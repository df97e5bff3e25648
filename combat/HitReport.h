// HitReport: where the latest blow, shot or blast on the hero came from, so what shows the hit
// (the screen-edge cue, the knockback) can point the right way. Dealers note their position just
// before they call HealthManager.TakeDamage; the note is good for the frame it was made in and
// the next.
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace game {

class HitReport {
public:
    // A blow on the hero from `origin` (world space), now.
    static void From(const engine::Vec3& origin);
    // The origin noted in this frame or the one before, once: a second read finds nothing.
    static std::optional<engine::Vec3> Take();

    static constexpr float kFreshFor = 0.1f;  // seconds of game time a note stays good

private:
    static inline std::optional<engine::Vec3> origin_;
    static inline float at_ = 0.0f;
};

}  // namespace game
