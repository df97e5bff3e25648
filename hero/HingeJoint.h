// Stand-in for a hinge joint while the physics layer has none: hangs its object's body from a
// world anchor on a line of fixed length (the web line of a swing). The body swings freely
// inside that length and is held at it; removing the component lets go.
#pragma once

#include "engine/core/Component.h"

namespace game {

class HingeJoint : public engine::Component {
public:
    engine::Vec3 connectedAnchor{};  // world point the body hangs from
    engine::Vec3 anchor{};           // point of the body on the line, in its local frame
    float length = 0.0f;             // line length; 0 takes the distance when the joint starts

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
