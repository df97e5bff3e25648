/*
 * Turns mouse and key input into a camera pose once per frame. Init captures the pose and the
 * pivot, and LateUpdate relies on both. Panning moves the pivot and orbiting turns the camera
 * directly, while flight and look-around only change targetPosition and targetRotation, which the
 * last step blends in. Init runs on enabling and again on start, each time dropping the flight
 * offset gathered so far.
 */
#include "presentation/CSC_FlyCamera.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

namespace {
constexpr int kRightButton = 1;
constexpr int kMiddleButton = 2;
}  // namespace

// One wrap only: 370 becomes 10, but 770 becomes 410 and then ends at max if max is lower.
float CSC_FlyCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return math::Clamp(angle, min, max);
}

void CSC_FlyCamera::Init() {
    Transform& cam = transform();
    if (!target) {
        SceneObject* pivot = gameObject().scene().CreateObject(kTargetName);
        pivot->transform().SetPosition(cam.position() + cam.forward() * distance);
        target = &pivot->transform();
    }
    distance = Distance(cam.position(), target->position());
    currentDistance = distance;
    desiredDistance = distance;

    // LateUpdate puts the camera back here every frame before blending in the flight, and never
    // changes this value itself.
    position = cam.position();
    targetPosition = position;

    rotation = cam.rotation();
    targetRotation = rotation;
    currentRotation = rotation;
    desiredRotation = rotation;

    // These angles take effect once the right button is held; until then targetRotation keeps the
    // captured rotation.
    targetRotationY = kStartRotationY;
    targetRotationX = kStartRotationX;

    xDeg = Angle(Vec3::Right(), cam.right());
    yDeg = Angle(Vec3::Up(), cam.up());
}

void CSC_FlyCamera::OnEnable() {
    Init();
}

void CSC_FlyCamera::Start() {
    Init();
}

void CSC_FlyCamera::LateUpdate() {
    Transform& cam = transform();
    const float dt = Time::deltaTime();
    const float mouseX = Input::GetAxis(contract::kLookXAxis);
    const float mouseY = Input::GetAxis(contract::kLookYAxis);
    const bool middle = Input::GetMouseButton(kMiddleButton);
    const bool alt = Input::GetKey(KeyCode::LeftAlt);
    const bool ctrl = Input::GetKey(KeyCode::LeftControl);

    // 1. Middle-button modes: zoom drag, orbit, or pan; only the first that matches.
    if (middle && alt && ctrl) {
        // The step grows with the distance: at 5, a mouseY of 1 in a 0.02 s frame with zoomRate 40
        // changes it by 5 * -0.1 = -0.5.
        desiredDistance +=
            std::fabs(desiredDistance) * (mouseY * dt * static_cast<float>(zoomRate) * kZoomDragFactor);
    } else if (middle && alt) {
        xDeg += mouseX * xSpeed * kOrbitStep;
        yDeg -= mouseY * ySpeed * kOrbitStep;
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
        desiredRotation = Quat::Euler(yDeg, xDeg, 0.0f);
        currentRotation = cam.rotation();
        rotation = Slerp(currentRotation, desiredRotation, dt * zoomDampening);
        cam.SetRotation(rotation);
    } else if (middle) {
        Transform& pivot = *target;
        // The pivot takes the camera's rotation so that its own right axis is the camera's; up is
        // passed as a world vector already.
        pivot.SetRotation(cam.rotation());
        pivot.Translate(Vec3::Right() * (-mouseX * panSpeed), Space::Self);
        pivot.Translate(cam.up() * (-mouseY * panSpeed), Space::World);
    }

    // 2. Scroll zoom.
    desiredDistance -=
        Input::GetAxis(contract::kZoomAxis) * dt * static_cast<float>(zoomRate) * std::fabs(desiredDistance);
    desiredDistance = math::Clamp(desiredDistance, minDistance, maxDistance);
    currentDistance = math::Lerp(currentDistance, desiredDistance, dt * zoomDampening);

    // 3. Back to the captured position: the flight below is an offset from it, not a path.
    cam.SetPosition(position);

    // 4. Flight, per frame, along the camera's own axes.
    if (Input::GetKey(KeyCode::W)) targetPosition += cam.forward() * movementSpeed;
    if (Input::GetKey(KeyCode::A)) targetPosition -= cam.right() * movementSpeed;
    if (Input::GetKey(KeyCode::S)) targetPosition -= cam.forward() * movementSpeed;
    if (Input::GetKey(KeyCode::D)) targetPosition += cam.right() * movementSpeed;
    if (Input::GetKey(KeyCode::Q)) targetPosition -= cam.up() * movementSpeed;
    if (Input::GetKey(KeyCode::E)) targetPosition += cam.up() * movementSpeed;

    // 5. Look-around.
    if (Input::GetMouseButton(kRightButton)) {
        cursorHidden_ = true;
        targetRotationY += mouseX * rotationSpeed;
        targetRotationX -= mouseY * rotationSpeed;
        targetRotation = Quat::Euler(targetRotationX, targetRotationY, 0.0f);
    } else {
        cursorHidden_ = false;
    }

    // 6. Final blend.
    const float follow = 1.0f - smoothness;
    // The position restarts from the captured point, so with smoothness 0.4 a targetPosition 1
    // unit away puts the camera 0.6 units out. The rotation carries over between frames instead,
    // so 0.4 of the turn is left after one frame and 0.16 after two.
    cam.SetPosition(Lerp(cam.position(), targetPosition, follow));
    cam.SetRotation(Slerp(cam.rotation(), targetRotation, follow));
}

}  // namespace game
