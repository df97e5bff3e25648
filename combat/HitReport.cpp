/*
 * Holds one note for the whole game: a newer blow overwrites it, and reading clears it even when
 * stale.
 */
#include "combat/HitReport.h"

#include "engine/core/Time.h"

namespace game {

void HitReport::From(const engine::Vec3& origin) {
    origin_ = origin;
    at_ = engine::Time::time();
}

std::optional<engine::Vec3> HitReport::Take() {
    std::optional<engine::Vec3> out;
    const float age = engine::Time::time() - at_;
    // Noted at 5.00 s, it is returned at 5.05 but not at 5.20.
    if (origin_ && age >= 0.0f && age <= kFreshFor) out = origin_;
    origin_.reset();
    return out;
}

}  // namespace game
