// What a contact callback and a query report: Collision (OnCollisionEnter/Exit), its contact
// points, and RaycastHit (Raycast, SphereCast).
//
// The pointers are valid for the duration of the callback or until the end of the frame for a
// query result; keep a Ref<T> to hold on to an object longer.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

// One point of a contact, in world space.
struct ContactPoint {
    Vec3 point{};
    // Points from the other collider toward the receiving one (a ball resting on the floor sees +Y).
    Vec3 normal{};
    // Negative while the shapes overlap.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact as seen by one side; everything here describes the other side.
struct Collision {
    // The other collider that was touched.
    Collider* collider = nullptr;
    // The other side's rigid body, if any.
    RigidBody* rigidbody = nullptr;
    // The other side's object: the body's object when it has a body, else the collider's.
    SceneObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of the other side relative to the receiver, just before the step that made the
    // contact (other minus own). Zero on exit.
    Vec3 relativeVelocity{};
    // Contact points of this step; empty on exit.
    std::vector<ContactPoint> contacts;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

// One hit of a ray or sphere cast.
struct RaycastHit {
    // World point of impact (for a sphere cast: where the sphere touched the collider).
    Vec3 point{};
    // Surface normal at the point, facing the caster.
    Vec3 normal{};
    // Distance travelled from the origin along the direction to the hit.
    float distance = 0.0f;
    Collider* collider = nullptr;
    // The collider's own transform (not the body's).
    Transform* transform = nullptr;
    RigidBody* rigidbody = nullptr;
};

}  // namespace engine
