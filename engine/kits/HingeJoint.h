// HingeJoint: holds the RigidBody of its object on a pendulum around a pivot. The anchor point
// (in the object's own frame) keeps its distance to the pivot, and it swings in the plane across
// the hinge axis; the body's own rotation is left free. The pivot is a point of the connected
// body, or a fixed world point when there is none.
//
// A simple constraint, solved in the physics step by correcting the body's velocity so that the
// anchor lands back on the pendulum's circle: it can be added and removed at any time (a swing
// ends by destroying the component).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

namespace engine {

class RigidBody;

class HingeJoint : public Component {
public:
    // The body the pivot is fixed to; none: the pivot is `connectedAnchor` in world space.
    Ref<RigidBody> connectedBody;
    // The anchor in the object's own frame.
    Vec3 anchor{0.0f, 0.0f, 0.0f};
    // The pivot: in the connected body's frame, or a world point without one.
    Vec3 connectedAnchor{0.0f, 0.0f, 0.0f};
    // Hinge axis in the object's own frame; the anchor moves across it. Zero: swing freely in
    // every direction (a ball joint on a rod).
    Vec3 axis{1.0f, 0.0f, 0.0f};
    // Pendulum length; 0 takes the distance at the first physics step.
    float length = 0.0f;

    // World positions of the anchor and of the pivot.
    Vec3 WorldAnchor() const;
    Vec3 WorldPivot() const;
    // Current distance between them.
    float currentLength() const { return Distance(WorldAnchor(), WorldPivot()); }

    void FixedUpdate() override;

private:
    Ref<RigidBody> body_;
};

}  // namespace engine
