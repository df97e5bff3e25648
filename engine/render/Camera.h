// Camera: the view the 3D pass is drawn from. Of the enabled cameras (component enabled, object
// active) the one with the highest depth draws; Camera::main() is the enabled camera on an
// object tagged "MainCamera" (the highest-depth one of those), else the highest-depth camera.
// Cameras can be re-parented and switched on and off at any time.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A ray from a screen point into the world.
struct ScreenRay {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    enum class ClearFlags { Skybox, SolidColor };

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    static Camera* main();
    // The camera that draws this frame, or null.
    static Camera* current();
    // Enabled cameras, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    // World point to screen pixels (origin top-left) for the current Screen size; z is the
    // distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The ray through a screen point (pixels, origin top-left), starting on the near plane.
    ScreenRay ScreenPointToRay(Vec2 screen) const;

    float aspect() const;
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The matrices as last worked out, and what they were worked out from: a crowd's health bars
    // ask where they are on the screen every frame.
    mutable uint32_t viewVersion_ = 0;
    mutable bool viewCached_ = false;
    mutable Mat4 view_;
    mutable float projectionKey_[4] = {0, 0, 0, 0};  // field of view, aspect, near, far
    mutable bool projectionCached_ = false;
    mutable Mat4 projection_;
};

}  // namespace engine
