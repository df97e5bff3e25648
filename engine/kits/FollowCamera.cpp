#include "engine/kits/FollowCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {
// Live follow cameras, in the order they were last enabled; the last one is current.
std::vector<Ref<FollowCamera>>& Enabled() {
    static std::vector<Ref<FollowCamera>> cams;
    return cams;
}
}  // namespace

FollowCamera* FollowCamera::Current() {
    auto& cams = Enabled();
    while (!cams.empty() && !cams.back()) cams.pop_back();
    return cams.empty() ? nullptr : cams.back().Get();
}

bool FollowCamera::Focus(Transform& newTarget) {
    FollowCamera* cam = Current();
    if (!cam) return false;
    cam->SetTarget(newTarget);
    return true;
}

void FollowCamera::OnEnable() {
    auto& cams = Enabled();
    std::erase_if(cams, [this](const Ref<FollowCamera>& r) { return !r || r.Get() == this; });
    cams.emplace_back(this);
}

void FollowCamera::OnDestroy() {
    std::erase_if(Enabled(), [this](const Ref<FollowCamera>& r) { return !r || r.Get() == this; });
}

Transform& FollowCamera::CameraTransform() const {
    Transform* t = cameraTransform.Get();
    return t ? *t : transform();
}

bool FollowCamera::DesiredPose(Vec3& position, Quat& rotation) const {
    const Transform* t = target.Get();
    if (!t) return false;
    const Vec3 focus = t->position() + t->up() * lookHeight;
    if (t->up().y < kOnWall) {
        // Standing on a wall (its up along the face's normal): out from the face and back along
        // the way it walks, looking past it up (or along, or down) the wall, so the hero sits in
        // the middle of the view with the way ahead above it, never at the edge under the HUD.
        const Vec3 away = t->up() * kWallOut - t->forward() * kWallTrail;
        position = focus + away.Normalized() * distance;
    } else {
        // Behind is opposite the target's heading.
        Vec3 back = t->forward() - t->up();
        back.y = 0.0f;
        back = back.SqrMagnitude() > kEpsilon ? back.Normalized() : Vec3::Forward();
        position = t->position() - back * distance + Vec3::Up() * height;
    }
    if (obstacleMask != 0) {
        const Vec3 ray = position - focus;
        const float length = ray.Magnitude();
        RaycastHit hit;
        if (length > kEpsilon &&
            Physics::Raycast(focus, ray / length, hit, length, obstacleMask, QueryTriggerInteraction::Ignore))
            position = focus + ray / length * std::max(0.0f, hit.distance - obstacleMargin);
    }
    const Vec3 look = focus - position;
    rotation = look.SqrMagnitude() > kEpsilon ? Quat::LookRotation(look) : t->rotation();
    return true;
}

void FollowCamera::Snap() {
    Vec3 p;
    Quat r;
    if (DesiredPose(p, r)) CameraTransform().SetPositionAndRotation(p, r);
}

void FollowCamera::LateUpdate() {
    Vec3 p;
    Quat r;
    if (!DesiredPose(p, r)) return;
    const float dt = Time::deltaTime();
    Transform& cam = CameraTransform();
    const float follow = 1.0f - std::exp(-followRate * dt);
    const float turn = 1.0f - std::exp(-turnRate * dt);
    cam.SetPositionAndRotation(Lerp(cam.position(), p, follow), Slerp(cam.rotation(), r, turn));
}

}  // namespace engine
