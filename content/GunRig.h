// The hero's gun on the robot: the gun model on a spine bone with its muzzle and flash, the
// over-the-shoulder camera mount, the hand grips for inverse kinematics, the aiming HUD
// (crosshair, fire button, magazine counter) and the pooled bullet with its impact effect.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"

namespace game {
class aimNshoot;
class aimNshootInput;
class IKControl;
}  // namespace game

namespace content {

struct GunRig {
    game::aimNshoot* gun = nullptr;
    game::aimNshootInput* input = nullptr;
    game::IKControl* hands = nullptr;
    engine::SceneObject* model = nullptr;         // the gun, shown while aiming
    engine::SceneObject* cameraMount = nullptr;
    engine::SceneObject* aimHud = nullptr;        // fire button and magazine counter
    engine::SceneObject* crosshair = nullptr;
    engine::SceneObject* fireButton = nullptr;
};

// What the hero's gun does, as the scenes set it.
struct GunTuning {
    static constexpr float kDamage = 25.0f;       // four hits end a brawler
    static constexpr float kRange = 100.0f;
    static constexpr float kBulletMass = 0.8f;    // 1000 N for one physics step: 25 m/s
    static constexpr float kBulletRadius = 0.12f;
};

// The pooled bullet (pool "VBullet") and its impact effect.
engine::PrefabRef HeroBullet();
engine::PrefabRef BulletImpact();

// Builds the rig on `robot`. `camera` carries the follow camera; the aiming HUD goes on `hud`;
// `aimButton` (a Button, optional) toggles aiming; `shownWhileNotAiming` is hidden while aiming.
GunRig BuildGunRig(engine::Scene& scene, engine::SceneObject& robot, engine::SceneObject& camera,
                   engine::SceneObject& hud, engine::SceneObject* aimButton,
                   engine::SceneObject* shownWhileNotAiming);

}  // namespace content
