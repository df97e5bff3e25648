#include "hero/Knockback.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

namespace game {

using namespace engine;

namespace {
// Below this the hero is not upright: on a wall a shove would throw it off into the air.
constexpr float kUpright = 0.9f;
}  // namespace

void Knockback::Awake() { body_ = GetComponent<RigidBody>(); }

void Knockback::Push(const Vec3& direction, float distance, float seconds) {
    RigidBody* rb = body_.Get();
    Vec3 flat{direction.x, 0.0f, direction.z};
    if (!rb || rb->isKinematic || transform().up().y < kUpright || seconds <= 0.0f || flat.SqrMagnitude() < 1e-6f)
        return;
    // A speed falling linearly to zero covers half of start speed × time.
    speed_ = flat.Normalized() * (2.0f * distance / seconds);
    length_ = seconds;
    left_ = seconds;
}

void Knockback::FixedUpdate() {
    if (left_ <= 0.0f) return;
    RigidBody* rb = body_.Get();
    if (!rb || rb->isKinematic) {
        left_ = 0.0f;
        return;
    }
    const float k = left_ / length_;
    const Vec3 v = rb->velocity();
    rb->SetVelocity({speed_.x * k, v.y, speed_.z * k});
    left_ -= Time::fixedDeltaTime();
}

}  // namespace game
