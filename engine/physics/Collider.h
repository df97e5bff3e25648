// Collider: the base of every collision shape attached to a scene object.
//
// A collider joins the scene's physics world when it is enabled on an active object and leaves
// it when disabled, deactivated or destroyed. Solid colliders on an object that has a RigidBody
// on itself or a parent become part of that body; other solid colliders are static. Trigger
// colliders (isTrigger) never push anything: they report OnTriggerEnter/Exit instead, to the
// components of their own object and of their body's object.
//
// Shape fields (center, size, radius, ...) and the object's layer may be changed at any time;
// the world picks the change up before the next physics step or query.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class RigidBody;
class PhysicsWorld;

class Collider : public Component {
public:
    // Reports overlaps through OnTriggerEnter/Exit and lets everything pass through.
    bool isTrigger = false;

private:
    // Beside isTrigger: the world's check of a collider before each step and query reads these
    // with it, over every collider, several times a frame.
    bool syncedTrigger_ = false;
    int syncedLayer_ = -1;
    uint32_t syncedVersion_ = 0xffffffffu;  // transform worldVersion when last synchronised
    uint64_t signature_ = 0;

public:
    // Surface friction (0 slides freely) and bounciness (0 absorbs, 1 bounces fully). A contact
    // uses the product of both sides' values. On a body, its first solid collider's values count.
    float friction = 0.6f;
    float bounciness = 0.0f;

    Collider();
    ~Collider() override;

    // The body this collider moves with: a RigidBody on its object or the nearest parent.
    RigidBody* attachedRigidbody() const;
    // World-space box around the shape (as last synchronised with the world).
    Bounds bounds() const;
    // Point on the shape's surface (or inside it) closest to `point`, in world space.
    Vec3 ClosestPoint(const Vec3& point) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    friend class PhysicsWorld;
    friend class RigidBody;

    // Creates the shape with the object's world scale applied, and the offset of its centre.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& centerOut) const = 0;
    // A value that changes whenever the shape's own fields change.
    virtual uint64_t ShapeSignature() const = 0;

private:
    // World-side state, owned by PhysicsWorld.
    PhysicsWorld* world_ = nullptr;
    RigidBody* body_ = nullptr;             // body this collider is part of (solid) or follows (trigger)
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // own object when static or a trigger
    Vec3 shapeCenter_{};                    // centre offset in the object's local frame (scaled)
    Vec3 syncedScale_{1, 1, 1};
    int childIndex_ = -1;                   // index in the body's compound shape
    int registryIndex_ = -1;                // slot in the world's collider list
    uint32_t queryStamp_ = 0;               // de-duplicates overlap results
    int listedLayer_ = -1, layerSlot_ = -1; // place in the world's per-layer list
    bool needsRebuild_ = true;              // body attachment must be resolved again
    bool inDirtyList_ = false;
    bool inWorldObject_ = false;            // object_ is added to the Bullet world
};

}  // namespace engine
