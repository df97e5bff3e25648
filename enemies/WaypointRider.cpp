/*
 * Moves the object straight towards the current child of the route at movementSpeed on each
 * physics step, turning it to face that child. Arriving only raises the index, so movement resumes
 * on the next step.
 */
#include "enemies/WaypointRider.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace game {

using namespace engine;

namespace {
constexpr float kArrivalDistance = 0.1f;
// Share of the remaining turn closed per step: 90 degrees become 45, then 22.5.
constexpr float kTurnShare = 0.5f;
}  // namespace

void WaypointRider::Start() {
    SceneObject* root = gameObject().scene().Find("Waypoints");
    _waypoints = root ? &root->transform() : nullptr;
}

void WaypointRider::FixedUpdate() {
    Transform& route = *_waypoints;
    Transform* next = route.GetChild(_targetWaypoint);
    if (!next) return;
    Vec3 d = next->position() - transform().position();
    if (d.Magnitude() >= kArrivalDistance) {
        transform().SetPosition(transform().position() + d.Normalized() * movementSpeed * Time::fixedDeltaTime());
    } else if (_targetWaypoint + 1 >= route.childCount()) {
        SceneObject::Destroy(&gameObject());
        return;
    } else {
        _targetWaypoint += 1;
    }
    // A zero offset has no direction to look along, so the rotation is then kept.
    if (d.SqrMagnitude() > 0.0f)
        transform().SetRotation(Slerp(transform().rotation(), Quat::LookRotation(d.Normalized()), kTurnShare));
}

}  // namespace game
