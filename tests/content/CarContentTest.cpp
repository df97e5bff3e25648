// The hero's forms as built for the gameplay scene: transform buttons, the drivable car, its
// dashboard, the cinematic model and the traffic, played through the same inputs a person uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/GamePlayScene.h"
#include "content/TransformationSetup.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/MinimapItem.h"
#include "engine/kits/VehicleDashboard.h"
#include "engine/physics/BoxCollider.h"

#include "engine/render/Camera.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

// Builds the hero's robot, car, cinematic model and three traffic cars on a bare flat ground,
// without the city. The tests check the state right after building, then go from robot to car and
// back by clicking the button on whichever canvas is in use, and let the traffic run on its own.
// SetUp fills `forms`, which the tests use to reach the built objects. Time passes through Run in
// 0.02 s frames, and the waits are chosen to fall inside or after the transformations.
class CarContentTest : public GameFlowTest {
protected:
    content::HeroForms forms;
    SceneObject* robot = nullptr;

    void SetUp() override {
        // Set before the forms are built, because their paints follow the chosen character: the
        // first test expects entry 2 of CharacterPaints.
        GameManager::Instance().CurrentPlayer = 2;
        MakeScene([&](Scene& s) {
            SceneObject* ground = s.CreateObject("Ground");
            ground->SetStatic(true);
            ground->transform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<BoxCollider>().size = {600, 1, 600};
            robot = s.CreateObject("Hero");
            robot->SetTag("Player");
            robot->SetLayer(10);
            // The yaw of 90 degrees turns the robot to face +x. The driving test depends on it
            // when it expects x to grow from 24 to beyond 30.
            robot->transform().SetPositionAndRotation({24, 0, 0}, Quat::Euler(0, 90, 0));
            // The last argument is the number of traffic cars, which the traffic test expects to
            // be three.
            forms = content::BuildHeroForms(s, *robot, nullptr, nullptr, 3);
        });
        Frames(1, 0.02f);
    }
    void Run(float seconds) { RunFor(seconds, 0.02f); }
    // Both forms' canvases have a child of this name, so one helper serves both directions. The
    // canvas must have that child with a Button on it, since neither lookup is checked.
    Button& ButtonOn(SceneObject& canvas) {
        return *canvas.transform().Find("TransformButton")->gameObject().GetComponent<Button>();
    }
};

TEST_F(CarContentTest, BuildsBothFormsWithOnlyTheRobotActive) {
    Manager& m = *forms.manager;
    EXPECT_EQ(Manager::Instance.Get(), &m);
    EXPECT_EQ(forms.managerObject->name(), "Manager");
    EXPECT_TRUE(robot->activeSelf());
    SceneObject& car = *forms.car.car;
    EXPECT_FALSE(car.activeSelf());
    EXPECT_TRUE(car.CompareTag("Player"));
    EXPECT_EQ(car.layer(), 10);
    EXPECT_FALSE(forms.car.camera->activeSelf());
    EXPECT_FALSE(forms.car.canvas->activeSelf());
    EXPECT_FALSE(forms.model.root->activeSelf());
    EXPECT_TRUE(forms.thirdPersonCanvas->activeSelf());
    EXPECT_NE(forms.thirdPersonCamera->GetComponent<FollowCamera>(), nullptr);
    EXPECT_EQ(m.PlayermaterialsToChange.size(), content::CharacterPaints().size());
    EXPECT_EQ(m.PlayerRobotMesh->material->color, content::CharacterPaints()[2].robot);
    EXPECT_EQ(m.MeshRendereForPlayerCar->material->color, content::CharacterPaints()[2].car);
    // The cinematic model's car panels must match the drivable car's paint, or the colour would
    // change when one replaces the other.
    for (const Ref<Renderer>& panel : m.MeshRendereForAnimationCar)
        EXPECT_EQ(panel->material->color, content::CharacterPaints()[2].car);
    EXPECT_EQ(m.KillText->text, "0 /999");
    EXPECT_EQ(m.map->followed(), &robot->transform());
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(CarContentTest, TheButtonsTransformAndTheCarDrivesOnTheStick) {
    ASSERT_TRUE(ButtonOn(*forms.thirdPersonCanvas).Click());
    const Animator& anim = *forms.model.animator;
    // One second in, the transformation must still be playing; the next wait brings the total to
    // 2.6 s, by when the car must have taken over.
    Run(1.0f);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("RobotToCar"));
    SceneObject& car = *forms.car.car;
    Run(1.6f);
    ASSERT_TRUE(car.activeSelf());
    EXPECT_TRUE(forms.car.canvas->activeSelf());
    EXPECT_FALSE(robot->activeSelf());
    EXPECT_FALSE(forms.model.root->activeSelf());
    EXPECT_EQ(Camera::current(), forms.car.camera->GetComponent<Camera>());
    // The robot's origin is at street level but the car's is at its rest height, so the expected
    // point is the robot's place raised by that height.
    const Vec3 standing = Vec3{24, 0, 0} + Vec3::Up() * forms.car.vehicle->RestHeight();
    EXPECT_LT(Distance(car.transform().position(), standing), 0.1f) << "stands on its springs in place";

    input().SetAxis("Joystick Move Y", 1.0f);
    Run(2.0f);
    // Letting go of the stick here allows the car to slow down during the later wait, before it
    // changes back.
    input().ClearAxes();
    EXPECT_GT(forms.car.vehicle->speedKmh(), 30.0f);
    EXPECT_GT(car.transform().position().x, 30.0f) << "drives the way the robot faced";
    const VehicleDashboard& dash = *forms.car.canvas->GetComponent<VehicleDashboard>();
    // The expected label is made from the speed at this moment, so the dashboard must have
    // refreshed its text in the latest frame.
    EXPECT_EQ(dash.speedText->text, VehicleDashboard::SpeedLabel(forms.car.vehicle->speedKmh()));

    Run(3.0f);  // the hint's 3 s, with the car rolling to a stop
    ASSERT_TRUE(ButtonOn(*forms.car.canvas).Click());
    const Vec3 stopped = car.transform().position();
    Run(2.4f);
    EXPECT_TRUE(robot->activeSelf());
    EXPECT_FALSE(car.activeSelf());
    // Where the car stopped, standing on the street its body rode over.
    EXPECT_LT(Distance(robot->transform().position(), Vec3{stopped.x, 0.0f, stopped.z}), 0.02f);
    EXPECT_EQ(Camera::current(), forms.thirdPersonCamera->GetComponent<Camera>());
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(CarContentTest, TrafficCarsDriveTheirBlockLoops) {
    ASSERT_EQ(forms.traffic.size(), 3u);
    Run(8.0f);
    for (SceneObject* car : forms.traffic) {
        SCOPED_TRACE(car->name());
        const AIDriver* driver = car->GetComponent<AIDriver>();
        ASSERT_NE(driver, nullptr) << "marked as computer-driven";
        // Redness is measured as red minus the larger of green and blue: pure red (1, 0, 0) gives
        // 1, while yellow (1, 1, 0) and white give 0 and pass.
        const MinimapItem* dot = car->GetComponent<MinimapItem>();
        ASSERT_NE(dot, nullptr);
        // Whatever its paint, a traffic car never shows as an enemy's red dot.
        EXPECT_LT(dot->color.r - std::max(dot->color.g, dot->color.b), 0.2f) << "a red dot for a traffic car";
        EXPECT_FALSE(car->CompareTag("Player"));
        EXPECT_GT(car->GetComponent<Vehicle>()->speedKmh(), 15.0f);
        EXPECT_EQ(car->GetComponent<Vehicle>()->groundedWheelCount(), 4);
        // An index of 1 or more shows that the driver has moved on from waypoint 0, not merely
        // that the car is rolling.
        EXPECT_GE(driver->currentWaypoint(), 1);
    }
}

}  // namespace
