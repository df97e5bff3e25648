// The playable robot's body: one model for the character selection and for play, so a character
// looks the same in both. It is drawn by three renderers on their own objects: the armour in the
// character's colour, the dark joints, and the glowing trim (visor, chest light, antenna tip).
// The legs bend and the body lowers as it crouches.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"

namespace content {

enum class RobotPartRole { Armour, Joint, Trim };

// The parts of one role, for a robot standing on its origin and facing +Z whose head tops out at
// `height`. `crouch` runs from 0 (standing) to 1 (knees bent, body low).
std::vector<engine::MeshPart> RobotParts(RobotPartRole role, float height, float crouch = 0.0f);

engine::MaterialRef RobotArmourMaterial(const std::string& name, engine::Color body);
engine::MaterialRef RobotTrimMaterial(const std::string& name, engine::Color trim);

struct RobotLook {
    engine::SkinnedMeshRenderer* armour = nullptr;
    engine::SkinnedMeshRenderer* joints = nullptr;
    engine::SkinnedMeshRenderer* trim = nullptr;
};

// Adds the three renderers under `parent` (objects "Armour", "Joints", "Trim" on its layer).
RobotLook AddRobotLook(engine::Scene& scene, engine::SceneObject& parent, float height,
                       const engine::MaterialRef& armour, const engine::MaterialRef& trim);

// Bends the robot's legs while its animator's "Crouch" is set, easing in and out.
class RobotCrouchPose : public engine::Component {
public:
    engine::Ref<engine::SkinnedMeshRenderer> Armour, Joints, Trim;
    float Height = 1.8f;
    float Rate = 10.0f;  // per second: how fast the pose follows

    // The pose now: 0 standing, 1 crouched.
    float crouch() const { return crouch_; }
    void LateUpdate() override;

private:
    float crouch_ = 0.0f;
    float drawn_ = 0.0f;
};

}  // namespace content
