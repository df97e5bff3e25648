// A free camera for viewers and cut-scene work: orbit, zoom and pan on the middle mouse button,
// flight on W A S D Q E and look-around on the right mouse button.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace game {

class CSC_FlyCamera : public engine::Component {
public:
    engine::Ref<engine::Transform> target;  // pivot moved by panning; made at start when missing
    float distance = 5.0f;                  // distance of a made target; then the measured one
    float maxDistance = 20.0f;
    float minDistance = 0.6f;
    float xSpeed = 200.0f;
    float ySpeed = 200.0f;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    int zoomRate = 40;
    float panSpeed = 0.3f;
    float zoomDampening = 5.0f;

    float xDeg = 0.0f;
    float yDeg = 0.0f;
    float currentDistance = 0.0f;
    float desiredDistance = 0.0f;
    engine::Quat currentRotation;
    engine::Quat desiredRotation;
    engine::Quat rotation;
    engine::Vec3 position;  // camera position captured by Init

    float movementSpeed = 0.2f;  // flight step per frame while a key is held
    float rotationSpeed = 4.0f;
    float smoothness = 0.4f;  // share of the old pose kept by the final blend
    engine::Quat targetRotation;
    float targetRotationY = 0.0f;
    float targetRotationX = 0.0f;
    engine::Vec3 targetPosition;

    // Name of the pivot object Init makes when there is no target.
    static constexpr const char* kTargetName = "Cam Target";
    // Look-around angles Init starts from.
    static constexpr float kStartRotationY = 180.0f;
    static constexpr float kStartRotationX = 10.0f;
    // Mouse deltas are scaled by a fixed step, not by the frame time.
    static constexpr float kOrbitStep = 0.02f;
    static constexpr float kZoomDragFactor = -0.125f;

    // Wraps an angle once into [-360, 360], then clamps it to [min, max].
    static float ClampAngle(float angle, float min, float max);

    // Captures the camera's pose and (re)makes the pivot; runs at start and on every activation.
    void Init();

    // Whether the look-around drag has the cursor hidden (the window build reads it).
    bool cursorHidden() const { return cursorHidden_; }

    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

private:
    bool cursorHidden_ = false;
};

}  // namespace game
