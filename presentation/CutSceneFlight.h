// Flies its object (a cut-scene camera) along a smooth path through `points` in `duration`
// seconds of game time, looking at `lookAt` all the way; it restarts whenever it is activated.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class CutSceneFlight : public engine::Component {
public:
    std::vector<engine::Vec3> points;  // the path passes through each, first to last
    engine::Vec3 lookAt;
    float duration = 8.0f;

    // The point of the path at `t` in [0, 1] (clamped); a Catmull-Rom curve through the points.
    engine::Vec3 PointAt(float t) const;

    void OnEnable() override;
    void Update() override;

private:
    void Place();
    float elapsed_ = 0.0f;
};

}  // namespace game
