#include "enemies/CSC_TurretTurn.h"

#include "enemies/FieldOfView.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace game {

using namespace engine;

namespace {
// +1 for zero as well, so a target dead ahead counts as the positive side.
float SignOf(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
}  // namespace

void CSC_TurretTurn::Start() {
    originalBarrel = VerticalAxis->rotation();
    if (EnemiesTag.empty()) Log::Warning(kNoTagMessage);
    nextFire.resize(Weap.size(), 0.0f);
    HorizontalAxis_v = HorizontalAxis->rotation();
    original = Quat::Euler(HorizontalAxis_v.EulerAngles().x, 0.0f, 0.0f);
    // Start the barrel's smoothed rotation at its pose, so holding the pose does not first swing
    // the barrel from an unset rotation.
    VerticalAxis_v = originalBarrel;
}

void CSC_TurretTurn::Engage(const Vec3& worldPoint) {
    Target = worldPoint;
    TargetON = true;
}

void CSC_TurretTurn::Disengage() {
    TargetON = false;
}

void CSC_TurretTurn::LateUpdate() {
    if (TargetON)
        Aim();
    else
        HoldPose();
}

void CSC_TurretTurn::HoldPose() {
    Transform& yawAxis = *HorizontalAxis;
    HorizontalAxis_v = RotateTowards(HorizontalAxis_v, yawAxis.rotation(), MaxTurn());
    yawAxis.SetRotation(HorizontalAxis_v);

    Transform& barrel = *VerticalAxis;
    VerticalAxis_v = RotateTowards(VerticalAxis_v, barrel.rotation(), MaxTurn());
    barrel.SetRotation(Quat::Euler(VerticalAxis_v.EulerAngles().x, barrel.eulerAngles().y, 0.0f));
}

void CSC_TurretTurn::Aim() {
    Transform& yawAxis = *HorizontalAxis;
    Transform& barrel = *VerticalAxis;
    const Transform& body = transform();

    // Yaw: the signed horizontal angle to the target, within the limit around the body's heading.
    dirToTarget = Target - yawAxis.position();
    dirXZ = ProjectOnPlane(dirToTarget, Vec3::Up());
    forwardXZ = ProjectOnPlane(body.forward(), Vec3::Up());
    float heading = body.eulerAngles().y;
    if (heading < 0.0f) heading = -heading;
    if (heading > 180.0f) heading -= 360.0f;
    const float turn = Angle(forwardXZ, dirXZ) * SignOf(Dot(Vec3::Up(), Cross(forwardXZ, dirXZ)));
    const float wanted = heading + turn;
    const float yaw = math::Clamp(wanted, heading - HorizontalConstraint, heading + HorizontalConstraint);
    const Quat qYaw = Quat::AngleAxis(yaw, Vec3::Up());

    // Pitch, only while the target is within the yaw limits.
    Quat qPitch = Quat::Identity();
    if (yaw == wanted) {
        dirToTarget = Target - barrel.position();
        const Vec3 n = qYaw * Vec3::Right();
        dirYZ = ProjectOnPlane(dirToTarget, n);
        forwardYZ = ProjectOnPlane(qYaw * Vec3::Forward(), n);
        float pitch = Angle(forwardYZ, dirYZ) * SignOf(Dot(n, Cross(forwardYZ, dirYZ)));
        pitch = math::Clamp(pitch, -UpConstraint, -DownConstraint);
        qPitch = Quat::AngleAxis(pitch, Vec3::Right());
    }

    if (&yawAxis == &barrel) {
        newRotationX = qYaw * original * qPitch;
        HorizontalAxis_v = RotateTowards(HorizontalAxis_v, newRotationX, MaxTurn());
    } else {
        newRotationX = qYaw * original;
        HorizontalAxis_v = RotateTowards(HorizontalAxis_v, newRotationX, MaxTurn());
        newRotationY = originalBarrel * qPitch;
        VerticalAxis_v = RotateTowards(VerticalAxis_v, newRotationY, MaxTurn());
        barrel.SetRotation(Quat::Euler(VerticalAxis_v.EulerAngles().x, barrel.eulerAngles().y, 0.0f));
    }
    yawAxis.SetRotation(HorizontalAxis_v);

    if (View->Target) FireGuns();
}

void CSC_TurretTurn::FireGuns() {
    for (size_t i = 0; i < Weap.size() && i < nextFire.size(); ++i) {
        if (nextFire[i] <= 0.0f) {
            nextFire[i] = Weap[i].FireRate;
            // A gun without its transform or animator is logged and skipped; the others still fire.
            Scene::Guard(this, "LateUpdate", [&] {
                animatorWeap = Weap[i].Weapon->gameObject().GetComponent<Animator>();
                animatorWeap->SetTrigger("Fire");
            });
        } else {
            nextFire[i] -= kFireCountdownStep;
        }
    }
}

}  // namespace game
