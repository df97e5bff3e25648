// FollowCamera: a smooth third-person camera that keeps behind and above a target transform.
//
// It moves `cameraTransform` (its own transform when unset) in world space each frame after all
// updates, so the camera may be re-parented at any time: while the component is disabled it
// leaves the camera alone (an aiming mode can parent it to a mount), and once enabled again it
// eases back from wherever the camera is. Walls on `obstacleMask` between the target and the
// camera pull the camera in front of them. A target standing on a wall is followed from out in
// front of the wall and back along the way it walks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class FollowCamera : public Component {
public:
    Ref<Transform> target;
    Ref<Transform> cameraTransform;
    float distance = 4.0f;
    float height = 1.6f;
    // How far along the target's own up from its origin the point is that the camera looks at.
    float lookHeight = 1.3f;
    // Catch-up rates per second for position and rotation (higher is stiffer).
    float followRate = 6.0f;
    float turnRate = 10.0f;
    LayerMask obstacleMask = 0;
    // Distance kept in front of a wall that blocks the view.
    float obstacleMargin = 0.25f;

    // The follow camera enabled most recently, even while it is switched off for a moment (by
    // aiming, or with its object during a cinematic); null when none exists.
    static FollowCamera* Current();
    // Focuses the current follow camera on `newTarget`; false when there is none.
    static bool Focus(Transform& newTarget);

    void SetTarget(Transform& newTarget) { target = &newTarget; }
    // Jumps to the follow spot at once instead of easing there.
    void Snap();
    // The transform that is moved: cameraTransform, or the component's own.
    Transform& CameraTransform() const;

    void OnEnable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    // A target whose up has less than this of the world's is on a wall.
    static constexpr float kOnWall = 0.5f;
    // On a wall the camera goes out from the face and back along the target's heading, in this
    // proportion, `distance` from the point it looks at.
    static constexpr float kWallOut = 1.0f;
    static constexpr float kWallTrail = 0.8f;
    bool DesiredPose(Vec3& position, Quat& rotation) const;
};

}  // namespace engine
