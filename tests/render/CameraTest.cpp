// Which camera draws and which is main, and the screen/world conversions.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks how the engine picks the drawing camera and the main camera, and how points convert
// between world and screen. Cam makes cameras in an otherwise empty scene; the tests then switch,
// re-parent or destroy them and ask the static queries again.
class CameraTest : public EngineTest {
protected:
    void SetUp() override { MakeScene(); }
    // The screen size is static state, so it is reset here to keep one test's 1280 by 720 out of
    // the next.
    void TearDown() override { Screen::Reset(); }
    Camera& Cam(const char* name, float depth, const char* tag = "Untagged") {
        SceneObject* o = scene().CreateObject(name);
        o->SetTag(tag);
        auto& c = o->AddComponent<Camera>();
        c.depth = depth;
        return c;
    }
};

TEST_F(CameraTest, HighestEnabledDepthDrawsAndTaggedCameraIsMain) {
    Camera& low = Cam("Low", 0, "MainCamera");
    Camera& high = Cam("High", 5);
    EXPECT_EQ(Camera::current(), &high);
    EXPECT_EQ(Camera::main(), &low);

    low.gameObject().SetActive(false);  // a switched-off main camera is not main
    // High carries no MainCamera tag, so this shows the fallback to an enabled untagged camera.
    EXPECT_EQ(Camera::main(), &high);
    high.SetEnabled(false);
    EXPECT_EQ(Camera::current(), nullptr);
    EXPECT_EQ(Camera::main(), nullptr);

    low.gameObject().SetActive(true);
    high.SetEnabled(true);
    EXPECT_EQ(Camera::current(), &high);
    EXPECT_EQ(Camera::main(), &low);
}

TEST_F(CameraTest, OnEqualDepthTheCameraSwitchedOnLastDraws) {
    Camera& robot = Cam("ThirdPersonCamera", 0);
    Camera& car = Cam("CarCamera", 0);
    car.gameObject().SetActive(false);
    EXPECT_EQ(Camera::current(), &robot);
    // Depths are equal, so switching on again is what moves this camera ahead.
    car.gameObject().SetActive(true);
    EXPECT_EQ(Camera::current(), &car);
    // Re-parenting keeps the camera working.
    SceneObject* mount = scene().CreateObject("Mount");
    mount->transform().SetPosition({0, 10, 0});
    // Passing false keeps the local position, so the car at local zero is carried to the mount's
    // height of 10.
    car.transform().SetParent(&mount->transform(), false);
    EXPECT_EQ(Camera::current(), &car);
    EXPECT_FLOAT_EQ(car.transform().position().y, 10.0f);
}

TEST_F(CameraTest, DestroyedCameraLeavesTheList) {
    Camera& a = Cam("A", 1);
    SceneObject::Destroy(&a.gameObject());
    // Destruction is carried out by the frame, so the list is read after it.
    Frames(1);
    EXPECT_EQ(Camera::current(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(CameraTest, WorldToScreenAndBackThroughTheRay) {
    Screen::SetSize(1280, 720);
    Camera& c = Cam("Cam", 0);
    c.transform().SetPosition({0, 2, -10});
    // Straight ahead lands in the middle, ten units away.
    Vec3 mid = c.WorldToScreenPoint({0, 2, 0});
    EXPECT_NEAR(mid.x, 640, 1e-3);
    EXPECT_NEAR(mid.y, 360, 1e-3);
    EXPECT_NEAR(mid.z, 10, 1e-4);
    // Right is right and up is up, with the origin at the top-left.
    Vec3 rightUp = c.WorldToScreenPoint({1, 3, 0});
    EXPECT_GT(rightUp.x, 640);
    EXPECT_LT(rightUp.y, 360);
    EXPECT_LT(c.WorldToScreenPoint({0, 2, -20}).z, 0);  // behind

    // Projecting loses distance along the ray, so directions are compared: a dot product of 1
    // means the ray passes through the point.
    for (Vec3 p : {Vec3{3, 1, 5}, Vec3{-4, 6, 20}, Vec3{0.5f, 2, 1}}) {
        Vec3 s = c.WorldToScreenPoint(p);
        ScreenRay ray = c.ScreenPointToRay({s.x, s.y});
        Vec3 toPoint = (p - ray.origin).Normalized();
        EXPECT_NEAR(Dot(toPoint, ray.direction), 1.0f, 1e-5) << p;
        EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5);
    }
    // Turning the camera turns the ray.
    c.transform().SetEulerAngles({0, 90, 0});
    // The middle pixel looks along the camera's forward axis, which a 90 degree yaw turns from +Z
    // to +X.
    ScreenRay ray = c.ScreenPointToRay({640, 360});
    EXPECT_NEAR(ray.direction.x, 1.0f, 1e-5);
}

}  // namespace
