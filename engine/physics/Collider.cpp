/*
 * Ties a collider's lifetime to the physics world and answers spatial queries about it. Enabling
 * registers it there, while disabling, destroying or destructing it unregisters it whenever a
 * world is set. The bounds come from the Bullet shape, but closest points on boxes, spheres and
 * capsules are computed from the collider's own fields and the current transform, so those need no
 * shape.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

using namespace physics_detail;

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::OnEnable() {
    Scene& scene = gameObject().scene();
    scene.GetSystem<PhysicsWorld>().AddCollider(this);
    // Static scenery is navigation geometry: make sure the scene's mesh gets built with the
    // load (in its first frame) rather than when the first agent shows up.
    if (gameObject().isStatic() && !isTrigger) scene.GetSystem<NavigationSystem>();
}
void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}
void Collider::OnDestroy() {
    if (world_) world_->RemoveCollider(this);
}

// Without a cached body, the nearest active and enabled one wins, searching from this object up
// through its parents; a disabled body is passed over, and null means none was found.
RigidBody* Collider::attachedRigidbody() const {
    if (body_) return body_;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        // The family bits rule out objects without a rigid body before their components are
        // scanned.
        if (!(t->gameObject().componentFamilies() & kFamilyRigidBody)) continue;
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = ComponentAs<RigidBody>(comp.get()); rb && rb->isActiveAndEnabled()) return rb;
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    // Until a shape exists, the result is an empty box at the object's position.
    if (!shape_) return {transform().position(), Vec3::Zero()};
    Transform& t = transform();
    Quat r = t.rotation();
    btVector3 lo, hi;
    shape_->getAabb(ToBt(t.position() + r * shapeCenter_, r), lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    Transform& t = transform();
    Vec3 scale = t.lossyScale();
    Quat r = t.rotation();
    Vec3 centerWorld = t.position() + r * Scale([this] {
        if (auto* b = dynamic_cast<const BoxCollider*>(this)) return b->center;
        if (auto* s = dynamic_cast<const SphereCollider*>(this)) return s->center;
        if (auto* c = dynamic_cast<const CapsuleCollider*>(this)) return c->center;
        return Vec3::Zero();
    }(), scale);
    // In the collider's unrotated frame the tests below reduce to per-axis clamps and lengths;
    // scale is already in the extents, so results are only rotated and moved back.
    Vec3 local = r.Inverse() * (point - centerWorld);
    if (auto* b = dynamic_cast<const BoxCollider*>(this)) {
        Vec3 h{std::fabs(b->size.x * scale.x) * 0.5f, std::fabs(b->size.y * scale.y) * 0.5f,
               std::fabs(b->size.z * scale.z) * 0.5f};
        Vec3 c{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
        return centerWorld + r * c;
    }
    if (auto* s = dynamic_cast<const SphereCollider*>(this)) {
        float rad = s->radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        float d = local.Magnitude();
        // A point inside is returned unchanged; past this test d exceeds the radius, so the
        // division is not by zero for a non-negative radius.
        return d <= rad ? point : centerWorld + r * (local * (rad / d));
    }
    if (auto* c = dynamic_cast<const CapsuleCollider*>(this)) {
        int axis = std::clamp(c->direction, 0, 2);
        Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
        float radial = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float rad = c->radius * radial;
        // Half the segment between the cap centres. Height 2 and radius 0.5 at unit scale give
        // 0.5, so a point 2 up the axis clamps to 0.5, leaves an offset of 1.5 that shrinks to
        // 0.5, and lands at 1.
        float half = std::max(c->height * s[axis] * 0.5f - rad, 0.0f);
        Vec3 onAxis{};
        onAxis[axis] = std::clamp(local[axis], -half, half);
        Vec3 off = local - onAxis;
        float d = off.Magnitude();
        return d <= rad ? point : centerWorld + r * (onAxis + off * (rad / d));
    }
    // Other collider types fall back to the world-aligned box, so the result may lie off the real
    // surface.
    Bounds b = bounds();
    Vec3 lo = b.min(), hi = b.max();
    return {std::clamp(point.x, lo.x, hi.x), std::clamp(point.y, lo.y, hi.y), std::clamp(point.z, lo.z, hi.z)};
}

}  // namespace engine
