#include "engine/kits/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {
// Below this speed (m/s) a car counts as standing: the throttle's sign picks the direction.
constexpr float kStandingSpeed = 0.5f;
// Handbraked wheels that are not steered keep this share of their sideways grip (a slide).
constexpr float kHandbrakeGripShare = 0.35f;
constexpr float kTwoPi = 2.0f * kPi;
// Suspension rays start this many wheel radii above the mount: a chassis that bottomed out on a
// hard landing has its mounts at (or under) the ground, where a ray from the mount finds nothing
// and the car would lie on its belly for good.
constexpr float kRayLift = 1.0f;
}  // namespace

void Vehicle::SetInput(float throttleInput, float steeringInput, float handbrakeInput) {
    throttle = throttleInput;
    steering = steeringInput;
    handbrake = handbrakeInput;
}

RigidBody* Vehicle::Body() {
    if (RigidBody* rb = body_.Get()) return rb;
    RigidBody* rb = GetComponent<RigidBody>();
    body_ = rb;
    if (!rb && !warnedNoBody_) {
        warnedNoBody_ = true;
        Log::Warning("Vehicle on " + name() + " has no RigidBody; it cannot drive.");
    }
    return rb;
}

void Vehicle::Awake() {
    state_.assign(wheels.size(), {});
    Body();
}

void Vehicle::OnDisable() {
    // A car that is switched off parks: it starts again standing, wherever it is put meanwhile.
    SetInput(0.0f, 0.0f, 0.0f);
    steerAngle_ = 0.0f;
    for (WheelState& s : state_) s = {};
    parked_ = true;
}

void Vehicle::OnEnable() {
    SettleOnGround();
    if (!parked_) return;
    parked_ = false;
    RigidBody* rb = body_.Get();
    if (!rb) return;
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
}

float Vehicle::RestHeight() const {
    if (wheels.empty()) return 0.0f;
    const VehicleWheel& w = wheels.front();
    const float omega = kTwoPi * suspensionFrequency;
    const float sag = std::min(Physics::gravity().Magnitude() / std::max(omega * omega, kEpsilon), suspensionLength);
    return suspensionLength - sag + w.radius - w.localPosition.y;
}

bool Vehicle::SettleOnGround() {
    RigidBody* rb = Body();
    if (!rb || wheels.empty()) return false;
    Transform& tr = transform();
    const Vec3 up = tr.up();
    const float rest = RestHeight();
    // From a little over the chassis down to below where the wheels could reach.
    const float lift = wheels.front().radius * kRayLift;
    // The nearest ground below, through our own chassis.
    RaycastHit h;
    PhysicsWorld& world = gameObject().scene().GetSystem<PhysicsWorld>();
    if (!world.Raycast(tr.position() + up * lift, -up, lift + rest + wheels.front().radius, groundMask,
                       QueryTriggerInteraction::Ignore, &h, rb))
        return false;
    tr.SetPosition(h.point + up * rest);
    return true;
}

float Vehicle::speedKmh() const {
    RigidBody* rb = body_.Get();
    return rb ? rb->velocity().Magnitude() * kMsToKmh : 0.0f;
}

float Vehicle::forwardSpeedKmh() const {
    RigidBody* rb = body_.Get();
    return rb ? Dot(rb->velocity(), transform().forward()) * kMsToKmh : 0.0f;
}

int Vehicle::groundedWheelCount() const {
    return static_cast<int>(std::count_if(state_.begin(), state_.end(), [](const WheelState& s) { return s.grounded; }));
}

bool Vehicle::WheelGrounded(int index) const {
    return index >= 0 && index < static_cast<int>(state_.size()) && state_[index].grounded;
}

float Vehicle::WheelCompression(int index) const {
    if (index < 0 || index >= static_cast<int>(state_.size()) || suspensionLength <= 0.0f) return 0.0f;
    return state_[index].compression / suspensionLength;
}

std::vector<VehicleWheel> Vehicle::FourWheels(float halfTrack, float frontZ, float rearZ, float mountY, float radius,
                                              Drive drive) {
    bool front = drive != Drive::Rear, rear = drive != Drive::Front;
    std::vector<VehicleWheel> w(4);
    w[0] = {{-halfTrack, mountY, frontZ}, radius, true, front, {}};
    w[1] = {{halfTrack, mountY, frontZ}, radius, true, front, {}};
    w[2] = {{-halfTrack, mountY, rearZ}, radius, false, rear, {}};
    w[3] = {{halfTrack, mountY, rearZ}, radius, false, rear, {}};
    return w;
}

void Vehicle::FixedUpdate() {
    RigidBody* rb = Body();
    if (!rb || wheels.empty()) return;
    if (state_.size() != wheels.size()) state_.resize(wheels.size());

    const Transform& tr = transform();
    const float dt = Time::fixedDeltaTime();
    const Vec3 up = tr.up();
    const Vec3 fwd = tr.forward();
    const float mass = std::max(rb->mass, 1e-4f);
    const float share = mass / static_cast<float>(wheels.size());
    const float omega = kTwoPi * suspensionFrequency;
    const float stiffness = share * omega * omega;
    const float damper = 2.0f * suspensionDamping * std::sqrt(stiffness * share);

    // Steering: the lock narrows with speed so a fast car does not spin out.
    const float forwardSpeed = Dot(rb->velocity(), fwd);
    const float speedShare = math::Clamp01(std::fabs(forwardSpeed) * kMsToKmh / std::max(maxSpeedKmh, 1.0f));
    const float lock = maxSteerAngle * math::LerpUnclamped(1.0f, highSpeedSteerFactor, speedShare);
    steerAngle_ = math::MoveTowards(steerAngle_, math::Clamp(steering, -1.0f, 1.0f) * lock, steerSpeed * dt);

    // Throttle: push toward its sign, or brake while still rolling the other way.
    const float th = math::Clamp(throttle, -1.0f, 1.0f);
    float drive = 0.0f, brake = 0.0f;
    if (th > 0.0f) {
        if (forwardSpeed < -kStandingSpeed) brake = th;
        else if (forwardSpeed * kMsToKmh < maxSpeedKmh) drive = th;
    } else if (th < 0.0f) {
        if (forwardSpeed > kStandingSpeed) brake = -th;
        else if (-forwardSpeed * kMsToKmh < maxReverseSpeedKmh) drive = th;
    }
    const float hand = math::Clamp01(handbrake);
    brake = std::max(brake, hand);

    // Suspension rays first: the drive is shared among the driven wheels that touch the ground.
    PhysicsWorld& world = gameObject().scene().GetSystem<PhysicsWorld>();
    std::vector<Contact>& contacts = contacts_;
    contacts.assign(wheels.size(), Contact{});
    int drivenGrounded = 0;
    for (size_t i = 0; i < wheels.size(); ++i) {
        const VehicleWheel& w = wheels[i];
        const Vec3 mount = tr.TransformPoint(w.localPosition);
        const float lift = w.radius * kRayLift;
        const float reach = suspensionLength + w.radius;
        // The nearest ground below the mount, through our own chassis.
        RaycastHit h;
        if (world.Raycast(mount + up * lift, -up, reach + lift, groundMask, QueryTriggerInteraction::Ignore, &h, rb))
            contacts[i] = {true, h.point, h.normal, h.distance - lift};  // from the mount; below 0 above it
        if (contacts[i].hit && w.driven) ++drivenGrounded;
    }

    Vec3 groundUp{};
    for (size_t i = 0; i < wheels.size(); ++i) {
        const VehicleWheel& w = wheels[i];
        WheelState& s = state_[i];
        const Contact& c = contacts[i];
        const Vec3 mount = tr.TransformPoint(w.localPosition);
        s.grounded = c.hit;
        if (!c.hit) {
            s.distance = suspensionLength;
            s.compression = 0.0f;
            continue;
        }
        groundUp += c.normal;
        s.distance = math::Clamp(c.distance - w.radius, 0.0f, suspensionLength);
        s.compression = suspensionLength - s.distance;

        const Vec3 pointVelocity = rb->GetPointVelocity(mount);
        const float compressionSpeed = -Dot(pointVelocity, up);
        const float load = std::max(0.0f, stiffness * s.compression + damper * compressionSpeed);
        rb->AddForceAtPosition(up * load, mount);

        Vec3 heading = w.steered ? Quat::AngleAxis(steerAngle_, up) * fwd : fwd;
        heading = ProjectOnPlane(heading, c.normal).Normalized();
        const Vec3 side = Cross(c.normal, heading).Normalized();
        const float along = Dot(pointVelocity, heading);
        const float across = Dot(pointVelocity, side);
        s.rollSpeed = along;

        // Sideways: cancel slip, within what the tyre's load allows.
        float grip = lateralGrip * (hand > 0.0f && !w.steered ? math::LerpUnclamped(1.0f, kHandbrakeGripShare, hand) : 1.0f);
        float lateral = math::Clamp(-across * share * grip, -tireFriction * load, tireFriction * load);

        // Along the heading: drive, then brakes and rolling resistance that never reverse the wheel.
        float longitudinal = 0.0f;
        if (w.driven && drive != 0.0f && drivenGrounded > 0)
            longitudinal += drive * acceleration * mass / static_cast<float>(drivenGrounded);
        const float decel = brake * brakeDeceleration + (drive == 0.0f ? rollingResistance : 0.0f);
        if (decel > 0.0f) {
            const float stopping = share * std::fabs(along) / dt;
            longitudinal -= std::copysign(std::min(decel * share, stopping), along);
        }
        rb->AddForceAtPosition(side * lateral + heading * longitudinal, mount);
    }

    if (uprightAssist > 0.0f) {
        const Vec3 wantUp = groundUp.SqrMagnitude() > kEpsilon ? groundUp.Normalized() : Vec3::Up();
        const Vec3 axis = Cross(up, wantUp);
        const Vec3 w = rb->angularVelocity();
        const Vec3 tilting = w - up * Dot(w, up);  // roll and pitch only; yaw is the driver's
        rb->AddTorque(axis * uprightAssist - tilting * (2.0f * std::sqrt(uprightAssist)), ForceMode::Acceleration);
    }
}

void Vehicle::LateUpdate() {
    if (state_.size() != wheels.size()) state_.resize(wheels.size());
    if (Transform* wheel = steeringWheel.Get()) {
        if (steeringWheelFor_ != wheel) {
            steeringWheelFor_ = wheel;
            steeringWheelRest_ = wheel->localRotation();
            steeringWheelDrawn_ = std::nanf("");
        }
        // Only when it turned: a moved transform costs its world matrix again.
        if (steerAngle_ != steeringWheelDrawn_) {
            steeringWheelDrawn_ = steerAngle_;
            wheel->SetLocalRotation(steeringWheelRest_ * Quat::Euler(0.0f, 0.0f, -steerAngle_ * steeringWheelRatio));
        }
    }
    const Transform& tr = transform();
    const float dt = Time::deltaTime();
    for (size_t i = 0; i < wheels.size(); ++i) {
        const VehicleWheel& w = wheels[i];
        WheelState& s = state_[i];
        if (w.radius > 0.0f) s.spin = math::Repeat(s.spin + s.rollSpeed / w.radius * dt * kRad2Deg, 360.0f);
        Transform* visual = w.visual.Get();
        if (!visual) continue;
        const float drop = s.grounded ? s.distance : suspensionLength;
        const Quat local = Quat::Euler(0.0f, w.steered ? steerAngle_ : 0.0f, 0.0f) * Quat::Euler(s.spin, 0.0f, 0.0f);
        visual->SetPositionAndRotation(tr.TransformPoint(w.localPosition + Vec3::Down() * drop), tr.rotation() * local);
    }
}

}  // namespace engine
