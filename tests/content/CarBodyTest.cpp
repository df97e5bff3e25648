// The cars as drawn: the model stands on the street while the car rests on its springs, its
// wheels roll with the car's speed and the front ones steer, and the steering wheel in the
// drawn pose turns with the steering. At 60 frames a second over the 50 Hz physics step.
#include <gtest/gtest.h>

#include <cmath>

#include "content/CarForm.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class CarBodyTest : public testing_support::EngineTest {
protected:
    content::CarParts car;

    void SetUp() override {
        MakeScene([&](Scene& s) {
            SceneObject* ground = s.CreateObject("Ground");
            ground->SetStatic(true);
            ground->transform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<BoxCollider>().size = {120, 1, 120};
            car = content::BuildCar(s, "Car", MakeMaterial("Paint", {0.2f, 0.4f, 0.8f, 1}));
            car.root->transform().SetPosition({0, 0, -30});  // put down on the street, as a robot stood
        });
        Frames(1);
    }
    Transform& Hub(const char* name) { return *car.root->transform().Find(name); }
    // The steering wheel's bone in the drawn pose, in the car body's frame.
    Quat SteeringWheelPose() {
        Animator& a = *car.body->GetComponent<Animator>();
        const Mat4& m = a.BoneMatrices().at(static_cast<size_t>(a.FindBone("SteeringWheel")));
        return RotationOfMatrix(m);
    }
};

TEST_F(CarBodyTest, TheBodyStandsOnTheStreetWhileTheCarRestsOnItsSprings) {
    EXPECT_NEAR(car.root->transform().position().y, car.vehicle->RestHeight(), 0.01f) << "on its wheels at once";
    RunFor(2.0f);
    EXPECT_NEAR(car.root->transform().position().y, car.vehicle->RestHeight(), 0.01f);
    EXPECT_NEAR(car.body->transform().position().y, 0.0f, 0.01f) << "the model's street level is the street";
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
        EXPECT_NEAR(Hub(w).position().y, content::CarShape::kWheelRadius, 0.01f) << w << " touches the street";
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(CarBodyTest, WheelsRollWithTheSpeedAndTheFrontOnesAndTheSteeringWheelSteer) {
    RunFor(0.5f);
    const Quat restWheel = SteeringWheelPose();
    const Quat rearAtStart = Hub("WheelRL").localRotation();
    car.vehicle->SetInput(1.0f, 0.0f);
    RunFor(1.0f);
    // Rolling: the wheel turned by the distance covered over its radius (modulo whole turns).
    const float speed = car.vehicle->forwardSpeedKmh() / 3.6f;
    ASSERT_GT(speed, 3.0f);
    const Quat a = Hub("WheelRL").localRotation();
    Frames(1);
    const Quat b = Hub("WheelRL").localRotation();
    const float expected = speed / content::CarShape::kWheelRadius * (1.0f / 60.0f) * kRad2Deg;
    EXPECT_NEAR(Angle(a, b), expected, expected * 0.2f);
    EXPECT_GT(Angle(rearAtStart, b), 1.0f);
    EXPECT_LT(Angle(restWheel, SteeringWheelPose()), 0.5f) << "straight ahead: the steering wheel at rest";

    // A quarter turn of the stick: the steering wheel turns less than half round.
    car.vehicle->SetInput(0.3f, 0.3f);
    RunFor(0.5f);
    ASSERT_GT(car.vehicle->steerAngle(), 5.0f);
    ASSERT_LT(car.vehicle->steerAngle() * car.vehicle->steeringWheelRatio, 90.0f);
    const Transform& t = car.root->transform();
    // The axles of wheels turned right point a little backward on the right.
    auto axle = [&](const char* w) { return t.InverseTransformDirection(Hub(w).right()); };
    EXPECT_LT(axle("WheelFL").z, -0.08f) << "front wheels turned right";
    EXPECT_LT(axle("WheelFR").z, -0.08f);
    EXPECT_NEAR(axle("WheelRL").z, 0.0f, 0.02f) << "rear wheels straight";
    // The steering wheel turned clockwise as the driver sees it: its right spoke went down.
    const Vec3 spoke = SteeringWheelPose() * Vec3::Right(), restSpoke = restWheel * Vec3::Right();
    EXPECT_LT(spoke.y, restSpoke.y - 0.3f);
    EXPECT_NEAR(Angle(restWheel, SteeringWheelPose()),
                car.vehicle->steerAngle() * car.vehicle->steeringWheelRatio, 2.0f);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

}  // namespace
