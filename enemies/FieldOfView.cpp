/*
 * Repeats a sphere query, with a cone test on each hit, in a sequence that starts on enable and
 * stops on disable. GiveSingleTarget is read on every pass, so switching it takes effect at the
 * next search. Both searches reuse hits_.
 */
#include "enemies/FieldOfView.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game_flow/PlayControl.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

void FieldOfView::OnEnable() { StartSequence(FindTargetsWithDelay()); }

void FieldOfView::OnDisable() { StopAllSequences(); }

Sequence FieldOfView::FindTargetsWithDelay() {
    for (;;) {
        co_await Sec;
        if (GiveSingleTarget)
            FindVisibleTarget();
        else
            FindVisibleTargets();
    }
}

// With a viewAngle of 90, a direction 44 degrees off forward is inside and one at 46 is not.
bool FieldOfView::InCone(const Vec3& dir) const { return Angle(transform().forward(), dir) < viewAngle * 0.5f; }

void FieldOfView::FindVisibleTarget() {
    // Before the player has control there is no one to chase.
    if (PlayControl::Held(gameObject().scene())) {
        Target = nullptr;
        return;
    }
    const Vec3 origin = transform().position();
    Physics::OverlapSphere(origin, viewRadius, hits_, targetMask);
    // No distance test: the last candidate inside the cone wins.
    for (Collider* c : hits_) {
        Vec3 dir = (c->transform().position() - origin).Normalized();
        if (InCone(dir)) Target = &c->transform();
    }
    // LookAt keeps its old value when no child carries the tag, and is not cleared together with
    // Target.
    if (Transform* t = Target.Get())
        for (Transform* child : t->children())
            if (child->gameObject().CompareTag(contract::kLookAtTag)) LookAt = child;
    // A target once seen is kept while the sphere holds any hit, even if none is in the cone.
    if (hits_.empty()) Target = nullptr;
}

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    if (PlayControl::Held(gameObject().scene())) return;
    const Vec3 origin = transform().position();
    Physics::OverlapSphere(origin, viewRadius, hits_, targetMask);
    for (Collider* c : hits_) {
        Vec3 to = c->transform().position() - origin;
        Vec3 dir = to.Normalized();
        if (!InCone(dir)) continue;
        // The ray ends at the candidate's distance, so an obstacle behind it does not hide it.
        if (!Physics::Raycast(origin, dir, to.Magnitude(), obstacleMask)) visibleTargets.emplace_back(&c->transform());
    }
}

// Angles run from +z towards +x: 0 gives (0, 0, 1) and 90 gives (1, 0, 0).
Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
    float a = angleInDegrees * 0.017453292f;
    return {std::sin(a), 0.0f, std::cos(a)};
}

}  // namespace game
