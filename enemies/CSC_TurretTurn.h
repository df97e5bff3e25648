// A turret model: a turning head (yaw axis) and a barrel (pitch axis) with their limits and turn
// speed, and the guns with their fire rates. Left alone it holds its pose, following whatever
// else turns its axes at the limited speed; once engaged it aims at a point and, while its view
// cone sees a target, fires its guns through their animators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
}

namespace game {

class FieldOfView;

class CSC_TurretTurn : public engine::Component {
public:
    // One gun of the turret.
    struct weap {
        engine::Ref<engine::Transform> Weapon;  // the gun; carries its animator
        float FireRate = 0.0f;                  // reload value of the gun's per-frame countdown
    };

    engine::Ref<engine::Transform> HorizontalAxis;  // yaw axis
    engine::Ref<engine::Transform> VerticalAxis;    // pitch axis (barrel); may be HorizontalAxis
    std::string EnemiesTag;                         // tag of the turret's targets

private:
    engine::Vec3 Target{0.0f, 0.0f, 0.0f};  // world point aimed at while engaged

public:
    float range = 300.0f;
    float SpeedTurn = 50.0f;             // the axes turn at most SpeedTurn / 10 degrees per frame
    float HorizontalConstraint = 90.0f;  // yaw limit either side of the body's heading
    float UpConstraint = 90.0f;
    float DownConstraint = -90.0f;
    std::vector<weap> Weap;

private:
    engine::Ref<engine::Animator> animatorWeap;  // animator of the gun fired last
    std::vector<float> nextFire;                 // per-gun countdown, made at start
    engine::Vec3 dirToTarget, dirXZ, forwardXZ, dirYZ, forwardYZ;
    engine::Quat newRotationX, newRotationY;
    float TargetDistance = 0.0f;
    bool TargetON = false;
    engine::Quat HorizontalAxis_v, VerticalAxis_v;

public:
    engine::Quat original;        // the yaw axis's pitch at start
    engine::Quat originalBarrel;  // the barrel's rotation at start

private:
    float searchTimeDelay = 0.1f;

public:
    engine::Ref<FieldOfView> View;  // its Target permits firing while engaged

    static constexpr const char* kNoTagMessage = "No NameEnemiesTag !";
    // Per-frame decrement of a gun's countdown while engaged.
    static constexpr float kFireCountdownStep = 0.01f;
    static constexpr float kTurnDivisor = 10.0f;

    void Start() override;
    void LateUpdate() override;

    // Nothing in the game engages a turret; a target search would, with the point to aim at.
    void Engage(const engine::Vec3& worldPoint);
    void Disengage();
    bool engaged() const { return TargetON; }
    const std::vector<float>& fireCountdowns() const { return nextFire; }

private:
    float MaxTurn() const { return SpeedTurn / kTurnDivisor; }
    void HoldPose();
    void Aim();
    void FireGuns();
};

}  // namespace game
