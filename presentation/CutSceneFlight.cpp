/*
 * Advances a clock and places the object on the curve for that time, turned toward lookAt.
 * OnEnable resets the clock and places the object at once, without waiting for the first Update.
 */
#include "presentation/CutSceneFlight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

using namespace engine;

Vec3 CutSceneFlight::PointAt(float t) const {
    if (points.empty()) return transform().position();
    if (points.size() == 1) return points.front();
    const float span = static_cast<float>(points.size() - 1);
    const float u = math::Clamp01(t) * span;
    // With 4 points, t = 0.5 gives u = 1.5: segment 1, halfway. At t = 1 the cap keeps i on the
    // last segment with f = 1, so points[i + 1] exists.
    const size_t i = std::min(static_cast<size_t>(std::floor(u)), points.size() - 2);
    const float f = u - static_cast<float>(i);
    // The ends repeat their own point, so the curve starts and stops exactly on them.
    const Vec3& p0 = points[i == 0 ? 0 : i - 1];
    const Vec3& p1 = points[i];
    const Vec3& p2 = points[i + 1];
    const Vec3& p3 = points[i + 2 < points.size() ? i + 2 : i + 1];
    const float f2 = f * f, f3 = f2 * f;
    return (p1 * 2.0f + (p2 - p0) * f + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * f2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * f3) *
           0.5f;
}

void CutSceneFlight::OnEnable() {
    elapsed_ = 0.0f;
    Place();
}

void CutSceneFlight::Update() {
    elapsed_ += Time::deltaTime();
    Place();
}

void CutSceneFlight::Place() {
    const Vec3 at = PointAt(duration > 0.0f ? elapsed_ / duration : 1.0f);
    // On lookAt itself there is no direction to face, so the rotation stays as it was.
    const Vec3 view = lookAt - at;
    transform().SetPositionAndRotation(
        at, view.SqrMagnitude() > kEpsilon ? Quat::LookRotation(view) : transform().rotation());
}

}  // namespace game
