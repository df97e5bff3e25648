// The raycast car: suspension, throttle, brakes, steering, the reported speed, the person's
// controls and the AI driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/Vehicle.h"
#include "engine/kits/VehicleDashboard.h"
#include "engine/kits/VehicleInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Drives a physics car over flat ground in fixed 0.02 s steps and checks its motion against
// hand-worked figures. The fixture builds ground and car and lets the springs settle, so each test
// starts from a car at rest facing +Z. A test then sets the input, directly or through the stick
// or the AI driver, advances time and reads speed, position or wheel state. Bounds are loose where
// rolling and spring losses count and tight where a value is derived directly.
constexpr float kStep = 0.02f;

class VehicleTest : public EngineTest {
protected:
    // Both pointers are borrowed from the scene, which owns the objects; SetUp fills them in anew
    // for each test.
    Vehicle* car = nullptr;
    RigidBody* body = nullptr;

    void SetUp() override {
        MakeScene([&](Scene& s) {
            SceneObject* ground = s.CreateObject("Ground");
            ground->SetStatic(true);
            // The box is 1 high and centred at -0.5, so its top face lies at y = 0 and heights
            // below can be read as heights above ground.
            ground->transform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<BoxCollider>().size = {600, 1, 600};
            car = &MakeCar(s, "Car", {0, 1.0f, 0});
            body = car->GetComponent<RigidBody>();
        });
        Seconds(1.5f);  // settle on the springs
    }

    static Vehicle& MakeCar(Scene& s, const std::string& name, Vec3 at) {
        SceneObject* o = s.CreateObject(name);
        o->transform().SetPosition(at);
        BoxCollider& box = o->AddComponent<BoxCollider>();
        // The box reaches from 0.1 to 0.8 above the origin, which leaves the wheels and not the
        // body to carry the car.
        box.center = {0, 0.45f, 0};
        box.size = {1.8f, 0.7f, 4.2f};
        RigidBody& rb = o->AddComponent<RigidBody>();
        rb.mass = 1200.0f;
        Vehicle& v = o->AddComponent<Vehicle>();
        v.wheels = Vehicle::FourWheels(0.8f, 1.35f, -1.35f, 0.1f, 0.35f);
        return v;
    }

    void Steps(int n) { Frames(n, kStep); }
    // Adding 0.5 rounds to the nearest step: 1.5 s is 75 steps even if the float quotient comes
    // out just below 75.
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }
    float Yaw() const { return car->transform().eulerAngles().y; }
};

TEST_F(VehicleTest, RestsLevelOnItsFourSprings) {
    EXPECT_EQ(car->groundedWheelCount(), 4);
    EXPECT_LT(car->speedKmh(), 0.5f);
    const Transform& t = car->transform();
    EXPECT_LT(Angle(t.up(), Vec3::Up()), 1.0f);
    // Mount 0.1 above the origin, wheel radius 0.35, 0.45 of travel compressed by the car's weight.
    const float sag = 9.81f / std::pow(2.0f * kPi * car->suspensionFrequency, 2.0f);
    // A spring of frequency f sags by g / (2 * pi * f)^2 whatever the mass, for example about 0.11
    // m at 1.5 Hz. The origin then sits at wheel radius plus remaining spring length, less the 0.1
    // mount height.
    EXPECT_NEAR(t.position().y, 0.35f + car->suspensionLength - sag - 0.1f, 0.03f);
    // Compression is reported as a fraction of the travel, not in metres.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(car->WheelCompression(i), sag / car->suspensionLength, 0.05f);
}

TEST_F(VehicleTest, ThrottleAcceleratesAndTheSpeedIsReportedInKmh) {
    car->SetInput(1.0f, 0.0f);
    Seconds(2.0f);
    const Vec3 v = body->velocity();
    EXPECT_NEAR(car->speedKmh(), v.Magnitude() * 3.6f, 1e-3f);
    // The car still faces +Z, so world z stands in for the forward direction.
    EXPECT_NEAR(car->forwardSpeedKmh(), v.z * 3.6f, 0.5f);
    // 7 m/s² for 2 s, less rolling and spring losses: close to 50 km/h.
    EXPECT_GT(car->speedKmh(), 40.0f);
    EXPECT_LT(car->speedKmh(), 52.0f);
    // 7 m/s² for 2 s covers 14 m without losses; 10 leaves room for them.
    EXPECT_GT(car->transform().position().z, 10.0f);
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.2f) << "straight ahead";
    EXPECT_EQ(car->groundedWheelCount(), 4);
}

TEST_F(VehicleTest, DriveStopsPushingAtTheSpeedLimit) {
    car->maxSpeedKmh = 60.0f;
    car->SetInput(1.0f, 0.0f);
    float top = 0.0f;
    // The speed is sampled at every step of the 8 s, so a brief overshoot counts even if the car
    // settles back under the limit.
    for (int i = 0; i < 400; ++i) {
        Steps(1);
        top = std::max(top, car->speedKmh());
    }
    EXPECT_GT(top, 58.0f);
    EXPECT_LT(top, 62.0f);
}

TEST_F(VehicleTest, BrakingStopsTheCarAndReverseThrottleThenBacksUp) {
    car->SetInput(1.0f, 0.0f);
    Seconds(2.0f);
    ASSERT_GT(car->forwardSpeedKmh(), 40.0f);

    // Throttle back while rolling forward is the brake: 14 m/s² stops 45 km/h in about 1 s.
    car->SetInput(-1.0f, 0.0f);
    float previous = car->forwardSpeedKmh();
    int steps = 0;
    // The 200 step cap, 4 s, ends the loop if the car never slows; the time check below then
    // fails.
    while (car->forwardSpeedKmh() > 1.0f && steps < 200) {
        Steps(1);
        ++steps;
        // Speed may only fall while braking; 0.05 km/h allows for small ripples from the springs.
        EXPECT_LE(car->forwardSpeedKmh(), previous + 0.05f);
        previous = car->forwardSpeedKmh();
    }
    EXPECT_LT(steps * kStep, 1.4f);

    // Held on, it reverses, up to the reverse limit.
    Seconds(4.0f);
    EXPECT_LT(car->forwardSpeedKmh(), -20.0f);
    EXPECT_GT(car->forwardSpeedKmh(), -car->maxReverseSpeedKmh - 1.0f);
}

TEST_F(VehicleTest, HandbrakeHoldsTheCarStill) {
    car->SetInput(1.0f, 0.0f);
    Seconds(1.5f);
    car->SetInput(0.0f, 0.0f, 1.0f);
    Seconds(3.0f);
    EXPECT_LT(car->speedKmh(), 0.5f);
    const float z = car->transform().position().z;
    Seconds(1.0f);
    // A held car must not creep either: at most 2 cm in a further second.
    EXPECT_NEAR(car->transform().position().z, z, 0.02f);
}

TEST_F(VehicleTest, SteeringTurnsTheCarTowardItsSign) {
    struct Case {
        float steer;
        float sideSign;
    };
    for (Case c : {Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}}) {
        SCOPED_TRACE(c.steer);
        // Each direction starts from the same place, heading and standstill, so the second case
        // carries nothing over from the first turn. The handbrake second lets the springs settle
        // again.
        car->transform().SetPositionAndRotation({0, 0.6f, 0}, Quat::Identity());
        body->SetVelocity(Vec3::Zero());
        body->SetAngularVelocity(Vec3::Zero());
        car->SetInput(0.0f, 0.0f, 1.0f);
        Seconds(1.0f);
        car->SetInput(0.6f, c.steer);
        Seconds(3.0f);
        // DeltaAngle folds the heading into -180 to 180, so a left turn read as 270 counts as -90.
        // Multiplying by sideSign lets one bound serve both directions.
        const float yaw = math::DeltaAngle(0.0f, Yaw());
        EXPECT_GT(yaw * c.sideSign, 45.0f) << "a positive steer turns +Z toward +X";
        EXPECT_GT(car->transform().position().x * c.sideSign, 3.0f);
        EXPECT_EQ(car->groundedWheelCount(), 4) << "no roll-over in a tight turn";
        EXPECT_NEAR(std::fabs(car->steerAngle()), car->maxSteerAngle, car->maxSteerAngle * 0.7f);
    }
}

TEST_F(VehicleTest, ASwitchedOffCarStartsAgainStanding) {
    car->SetInput(1.0f, 0.3f);
    Seconds(2.0f);
    ASSERT_GT(car->speedKmh(), 30.0f);
    car->gameObject().SetActive(false);
    car->transform().SetPositionAndRotation({50, 0.6f, 50}, Quat::Euler(0, 90, 0));
    car->gameObject().SetActive(true);
    // Checked before any step runs: switching off and on must itself clear the speed, not wait for
    // friction to do it.
    EXPECT_LT(car->speedKmh(), 0.01f);
    EXPECT_EQ(car->throttle, 0.0f);
    Seconds(1.0f);
    EXPECT_LT(car->speedKmh(), 1.0f);
    // Turned by 90 degrees the car faces +X, so throttle left over from before would show as a
    // drift in x.
    EXPECT_NEAR(car->transform().position().x, 50.0f, 0.2f);
}

TEST_F(VehicleTest, AVehicleWithoutABodyWarnsOnceAndDoesNothing) {
    SceneObject* o = scene().CreateObject("Bare");
    Vehicle& v = o->AddComponent<Vehicle>();
    v.wheels = Vehicle::FourWheels(0.8f, 1.3f, -1.3f, 0, 0.35f);
    v.SetInput(1.0f, 0.0f);
    Seconds(0.5f);
    // 25 steps run without a body, yet the warning appears once.
    EXPECT_EQ(log_.Count(LogLevel::Warning, "Vehicle on Bare has no RigidBody; it cannot drive."), 1);
    EXPECT_EQ(v.speedKmh(), 0.0f);
}

TEST_F(VehicleTest, PersonDrivesWithTheMovementStick) {
    VehicleInput& controls = car->gameObject().AddComponent<VehicleInput>();
    input().SetAxis("Joystick Move Y", 1.0f);
    input().SetAxis("Joystick Move X", 0.5f);
    Steps(1);
    EXPECT_EQ(car->throttle, 1.0f);
    EXPECT_EQ(car->steering, 0.5f);
    EXPECT_EQ(car->handbrake, 0.0f);
    input().Hold("Jump");
    Steps(1);
    EXPECT_EQ(car->handbrake, 1.0f);
    input().ReleaseAll();
    // No step runs between releasing the input and this call, so the throttle is still 1 and only
    // the disabling can bring it to 0.
    controls.SetEnabled(false);
    EXPECT_EQ(car->throttle, 0.0f) << "letting go of the controls lets go of the pedal";
}

TEST_F(VehicleTest, DashboardShowsTheSpeed) {
    SceneObject* dash = scene().CreateObject("Dashboard");
    SceneObject* label = scene().CreateObject("Speed", &dash->transform());
    SceneObject* dial = scene().CreateObject("Dial", &dash->transform());
    VehicleDashboard& d = dash->AddComponent<VehicleDashboard>();
    d.vehicle = car;
    d.speedText = &label->AddComponent<Text>();
    d.needle = &dial->AddComponent<Image>();
    d.dialMaxKmh = 100.0f;
    Steps(1);
    EXPECT_EQ(d.speedText->text, "0 km/h");
    EXPECT_NEAR(d.needle->fillAmount(), 0.0f, 0.01f);
    car->SetInput(1.0f, 0.0f);
    Seconds(1.5f);
    const float kmh = car->speedKmh();
    EXPECT_EQ(d.speedText->text, VehicleDashboard::SpeedLabel(kmh));
    // The fill is the speed over dialMaxKmh: 50 km/h on this dial of 100 would show 0.5.
    EXPECT_NEAR(d.needle->fillAmount(), kmh / 100.0f, 0.02f);
    EXPECT_EQ(VehicleDashboard::SpeedLabel(72.4f), "72 km/h");
    // The label rounds and drops the sign, so reversing shows as a plain speed.
    EXPECT_EQ(VehicleDashboard::SpeedLabel(-12.6f), "13 km/h");
}

// --- The AI driver ---

float DistanceToLoop(const Vec3& p, const std::vector<Vec3>& loop) {
    float best = 1e9f;
    for (size_t i = 0; i < loop.size(); ++i) {
        // The modulo joins the last point back to the first, closing the loop.
        Vec3 a = loop[i], b = loop[(i + 1) % loop.size()];
        a.y = b.y = 0;
        Vec3 q{p.x, 0, p.z};
        Vec3 ab = b - a;
        // Nearest point on the segment, as a fraction from a to b; the clamp keeps it between the
        // corners. For (20, 0, 30) and the side from (0, 0, 40) to (40, 0, 40), t is 0.5 and the
        // distance 10. Neighbouring points must differ, or the division is by zero.
        float t = math::Clamp01(Dot(q - a, ab) / ab.SqrMagnitude());
        best = std::min(best, Distance(q, a + ab * t));
    }
    return best;
}

TEST_F(VehicleTest, AIDriverFollowsItsLoopLapAfterLap) {
    const std::vector<Vec3> loop = {{0, 0, 40}, {40, 0, 40}, {40, 0, -20}, {0, 0, -20}};
    AIDriver& ai = car->gameObject().AddComponent<AIDriver>();
    ai.waypoints = loop;
    ai.cruiseSpeedKmh = 40.0f;
    float worst = 0.0f, fastest = 0.0f;
    std::vector<int> order;
    // A lap is 200 m, about 18 s at 40 km/h, so 3000 steps, 60 s, leave ample time for two laps
    // and still bound the loop.
    for (int i = 0; i < 3000 && ai.laps() < 2; ++i) {
        Steps(1);
        if (car->transform().position().z > 5.0f) worst = std::max(worst, DistanceToLoop(car->transform().position(), loop));
        fastest = std::max(fastest, car->speedKmh());
        if (order.empty() || order.back() != ai.currentWaypoint()) order.push_back(ai.currentWaypoint());
    }
    EXPECT_EQ(ai.laps(), 2);
    EXPECT_LT(worst, 8.0f) << "stays near the route's streets";
    EXPECT_LT(fastest, ai.cruiseSpeedKmh + 8.0f);
    EXPECT_GT(fastest, ai.cruiseSpeedKmh - 8.0f);
    EXPECT_EQ(car->groundedWheelCount(), 4);
    // The first target plus four changes for each of two laps makes nine entries.
    ASSERT_GE(order.size(), 9u);
    for (size_t i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(order[i + 1], (order[i] + 1) % 4) << "in route order";
}

TEST_F(VehicleTest, AIDriverOnAnOpenRouteStopsAtTheEnd) {
    AIDriver& ai = car->gameObject().AddComponent<AIDriver>();
    ai.waypoints = {{0, 0, 30}, {0, 0, 60}};
    ai.loop = false;
    Seconds(15.0f);
    EXPECT_TRUE(ai.finished());
    EXPECT_LT(car->speedKmh(), 0.5f);
    // The last waypoint is at z = 60; the car may stop reachDistance and 5 m short of it, or
    // overrun by up to 10 m.
    EXPECT_GT(car->transform().position().z, 55.0f - ai.reachDistance);
    EXPECT_LT(car->transform().position().z, 70.0f);
    EXPECT_EQ(ai.laps(), 0);
}

}  // namespace
