// FieldOfView: an enemy's eyes. Every 0.01 s it looks for colliders on `targetMask` inside a
// sphere and keeps those inside the view cone, publishing a single `Target` (with its aim point
// `LookAt`) or the list `visibleTargets`. It never moves anything; owners pause it by disabling
// it, which freezes the outputs.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Collider;
}

namespace game {

class FieldOfView : public engine::Component {
public:
    bool GiveSingleTarget = true;
    float viewRadius = 0.0f;
    // Full opening angle in degrees; inside means strictly less than half of it off forward.
    float viewAngle = 0.0f;
    engine::LayerMask targetMask = 0;
    // Blocks the line of sight of the all-targets search only.
    engine::LayerMask obstacleMask = 0;
    std::vector<engine::Ref<engine::Transform>> visibleTargets;
    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Transform> LookAt;
    engine::WaitSeconds Sec{0.01f};

    engine::Sequence FindTargetsWithDelay();
    void FindVisibleTarget();
    void FindVisibleTargets();
    // Horizontal unit direction of a yaw angle (own yaw added unless `angleIsGlobal`).
    engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool InCone(const engine::Vec3& dir) const;
    std::vector<engine::Collider*> hits_;  // reused query storage
};

}  // namespace game
