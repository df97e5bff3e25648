/*
 * Keeps a target transform on the circuit, driven by how far the enemy itself has come. Update
 * places the target from the current progress, then AdvancePastProgressPoint raises
 * progressDistance if the enemy has passed the progress point, so the target does not run away
 * from an enemy that stands still. In the point-to-point style the target sits on one waypoint and
 * moves to the next when the enemy comes near.
 */
#include "enemies/WaypointProgressTrackerAI.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace game {

using namespace engine;

void WaypointProgressTrackerAI::Start() {
    // The target must exist before Reset, which writes to it in the point-to-point style.
    if (!target) target = &gameObject().scene().CreateObject(name() + " Waypoint Target")->transform();
    Reset();
}

void WaypointProgressTrackerAI::Reset() {
    progressDistance = 0.0f;
    progressNum = 0;
    if (progressStyle == ProgressStyle::PointToPoint)
        if (WaypointCircuitAI* c = circuit.Get(); c && !c->Waypoints().empty())
            if (Transform* first = c->Waypoints()[0].Get())
                target->SetPositionAndRotation(first->position(), first->rotation());
}

void WaypointProgressTrackerAI::AdvancePastProgressPoint(float share) {
    progressPoint = circuit->GetRoutePoint(progressDistance);
    Vec3 delta = progressPoint.position - transform().position();
    // Negative: the enemy has passed the progress point.
    if (Dot(delta, progressPoint.direction) < 0.0f) progressDistance += delta.Magnitude() * share;
}

void WaypointProgressTrackerAI::Update() {
    const float dt = Time::deltaTime();
    if (progressStyle == ProgressStyle::SmoothAlongRoute) {
        // Using dt as the weight smooths the speed: a 0.02 s frame moves it 2% towards the
        // measured value. A zero dt would divide by zero.
        if (dt > 0.0f) speed = math::Lerp(speed, Distance(lastPosition, transform().position()) / dt, dt);
        if (!circuit) return;
        // With the default look-ahead values and speed 10, the position is taken 5 + 0.1 * 10 = 6
        // units ahead and the rotation 10 + 0.2 * 10 = 12 ahead.
        target->SetPosition(
            circuit->GetRoutePoint(progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed)
                .position);
        target->SetRotation(Quat::LookRotation(
            circuit->GetRoutePoint(progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed)
                .direction));
        AdvancePastProgressPoint(0.5f);
        lastPosition = transform().position();
        return;
    }
    WaypointCircuitAI* c = circuit.Get();
    if (!c || c->Waypoints().empty()) return;
    const int count = static_cast<int>(c->Waypoints().size());
    // The index wraps at the last waypoint, so the route is walked round and round.
    if (Distance(transform().position(), target->position()) < pointToPointThreshold)
        progressNum = (progressNum + 1) % count;
    if (Transform* wp = c->Waypoints()[progressNum].Get()) target->SetPositionAndRotation(wp->position(), wp->rotation());
    AdvancePastProgressPoint(1.0f);
    lastPosition = transform().position();
}

}  // namespace game
