// Vehicle: a raycast car on the RigidBody of its own object.
//
// Each wheel is a suspension ray cast down from its mount on the chassis. Where a ray meets the
// ground, the wheel pushes the chassis up with a spring and damper, and its tyre grips the
// ground: driven wheels push along their heading with the throttle, every wheel brakes along it,
// and sideways slip is cancelled by a lateral grip force limited by the wheel's load. Steered
// wheels turn their heading by the steering angle. All forces act in the physics step.
//
// The controls are three numbers written by whoever drives (VehicleInput for a person, AIDriver
// for traffic): throttle in [-1, 1] (negative brakes while rolling forward, then reverses),
// steering in [-1, 1] (positive turns right) and a handbrake in [0, 1].
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class RigidBody;

struct VehicleWheel {
    // Top of the suspension in the chassis's local frame.
    Vec3 localPosition{};
    float radius = 0.35f;
    bool steered = false;
    bool driven = false;
    // The drawn wheel, placed at the wheel's centre and turned with steering and rolling.
    Ref<Transform> visual;
};

class Vehicle : public Component {
public:
    static constexpr float kMsToKmh = 3.6f;

    std::vector<VehicleWheel> wheels;
    // Layers the wheels stand on.
    LayerMask groundMask = ~LayerBit(2);

    // Suspension travel from the mount to the wheel centre at full extension, in metres.
    float suspensionLength = 0.45f;
    // Natural frequency (Hz) and damping ratio of the suspension under the wheel's share of mass.
    float suspensionFrequency = 1.8f;
    float suspensionDamping = 0.6f;

    // Full-throttle acceleration and full-brake deceleration, m/s² at the chassis.
    float acceleration = 7.0f;
    float brakeDeceleration = 14.0f;
    // Slows a coasting car, m/s².
    float rollingResistance = 0.6f;
    // Drive stops pushing above these speeds.
    float maxSpeedKmh = 120.0f;
    float maxReverseSpeedKmh = 25.0f;

    // Steering lock in degrees, reduced to `highSpeedSteerFactor` of it at top speed.
    float maxSteerAngle = 32.0f;
    float highSpeedSteerFactor = 0.35f;
    // How fast the wheels turn toward the steering input, degrees per second.
    float steerSpeed = 160.0f;

    // Share of sideways slip cancelled per second, and the tyre's friction coefficient.
    float lateralGrip = 12.0f;
    float tireFriction = 1.4f;
    // Turns a tilted chassis back upright (per second squared); 0 leaves it to the suspension.
    float uprightAssist = 6.0f;

    // The drawn steering wheel: turned about its own Z from the pose it had when first used,
    // by the steered wheels' angle times the ratio (positive steering turns it clockwise as the
    // driver sees it).
    Ref<Transform> steeringWheel;
    float steeringWheelRatio = 6.0f;

    // --- Controls ---
    float throttle = 0.0f;
    float steering = 0.0f;
    float handbrake = 0.0f;
    void SetInput(float throttleInput, float steeringInput, float handbrakeInput = 0.0f);

    // Speed of the chassis in km/h (any direction) and along its forward axis (negative backing up).
    float speedKmh() const;
    float forwardSpeedKmh() const;
    // Current steering angle of the steered wheels, degrees (positive right).
    float steerAngle() const { return steerAngle_; }
    int groundedWheelCount() const;
    bool IsGrounded() const { return groundedWheelCount() > 0; }
    bool WheelGrounded(int index) const;
    // Compression of a wheel's suspension, 0 (extended) to 1 (fully compressed).
    float WheelCompression(int index) const;
    // Height of the chassis's origin over level ground when the car stands at rest on its
    // springs (from the first wheel; 0 without wheels).
    float RestHeight() const;
    // Puts the chassis at rest on the ground under it, if there is ground within its reach;
    // true when it did. A car does this whenever it is switched on, so that one put down where a
    // robot stood stands on its wheels rather than springing up out of the street.
    bool SettleOnGround();

    // Four wheels at the corners of a chassis: front pair steered, the `driven` pair pushes.
    enum class Drive { Front, Rear, All };
    static std::vector<VehicleWheel> FourWheels(float halfTrack, float frontZ, float rearZ, float mountY,
                                                float radius, Drive drive = Drive::Rear);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    struct WheelState {
        bool grounded = false;
        float distance = 0.0f;  // mount to wheel centre
        float compression = 0.0f;
        float spin = 0.0f;      // rolling angle, degrees
        float rollSpeed = 0.0f;  // m/s along the wheel's heading
    };
    // A suspension ray's ground contact.
    struct Contact {
        bool hit = false;
        Vec3 point, normal;
        float distance = 0.0f;
    };
    RigidBody* Body();

    Ref<RigidBody> body_;
    std::vector<WheelState> state_;
    // Reused each physics step.
    std::vector<Contact> contacts_;
    float steerAngle_ = 0.0f;
    bool warnedNoBody_ = false;
    bool parked_ = false;  // switched off: stands still when switched on again
    Quat steeringWheelRest_ = Quat::Identity();
    const Transform* steeringWheelFor_ = nullptr;  // the transform whose rest pose is kept
    float steeringWheelDrawn_ = 0.0f;               // the steering angle it shows
};

}  // namespace engine
