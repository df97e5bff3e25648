/*
 * Derives a chase pose from the car's transform, which Snap applies outright and LateUpdate
 * approaches by a share each frame.
 */
#include "engine/kits/VehicleCamera.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/Vehicle.h"
#include "engine/render/Camera.h"

namespace engine {

bool VehicleCamera::DesiredPose(Vec3& position, Quat& rotation) const {
    const Vehicle* v = vehicle.Get();
    if (!v) return false;
    const Transform& car = v->transform();
    // Despite its name this is the car's forward, flattened so pitch doesn't swing the camera;
    // subtracting it below lands behind the car. A car pointing straight up or down falls back to
    // world forward.
    Vec3 back = car.forward();
    back.y = 0.0f;
    back = back.SqrMagnitude() > kEpsilon ? back.Normalized() : Vec3::Forward();
    const Vec3 focus = car.position() + Vec3::Up() * lookHeight;
    position = car.position() - back * distance + Vec3::Up() * height;
    rotation = Quat::LookRotation(focus - position);
    return true;
}

void VehicleCamera::Snap() {
    Vec3 p;
    Quat r;
    if (DesiredPose(p, r)) transform().SetPositionAndRotation(p, r);
}

void VehicleCamera::LateUpdate() {
    Vec3 p;
    Quat r;
    if (!DesiredPose(p, r)) return;
    const float dt = Time::deltaTime();
    Transform& t = transform();
    // The exponential makes easing independent of frame rate: at rate 5, a 0.1 s step closes about
    // 39% of the gap, as do two 0.05 s steps.
    const float follow = 1.0f - std::exp(-followRate * dt);
    const float turn = 1.0f - std::exp(-turnRate * dt);
    t.SetPositionAndRotation(Lerp(t.position(), p, follow), Slerp(t.rotation(), r, turn));
    if (Camera* cam = GetComponent<Camera>()) {
        const Vehicle& v = *vehicle;
        float share = v.maxSpeedKmh > 0.0f ? math::Clamp01(v.speedKmh() / v.maxSpeedKmh) : 0.0f;
        cam->fieldOfView = baseFieldOfView + speedFieldOfView * share;
    }
}

}  // namespace engine
