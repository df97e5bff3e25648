// The fly camera and the lagging follow camera.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "presentation/CSC_Cam.h"
#include "presentation/CSC_FlyCamera.h"
#include "presentation/CutSceneFlight.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using game::CSC_Cam;
using game::CSC_FlyCamera;
using testing_support::EngineTest;

namespace {

// Expected values below use this step for every Frames call that names no frame length of its own.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kTol = 1e-4f;

void ExpectNear(const Vec3& a, const Vec3& b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}

TEST(ClampAngleTest, WrapsOnceThenClamps) {
    struct Case {
        float angle, expected;
    };
    // 370 lies past one full turn, so 360 is taken off before clamping and 10 is left. 200 is
    // inside the turn and goes straight to the clamp, giving 80; reading it as -160 would have
    // given -80.
    const Case cases[] = {
        {-370.0f, -10.0f}, {370.0f, 10.0f},   {200.0f, 80.0f},
        {-200.0f, -80.0f}, {45.0f, 45.0f},    {-730.0f, -80.0f},  // wraps only once: -370 is still clamped
        {360.0f, 80.0f},   {-360.0f, -80.0f},                     // the ends themselves are not wrapped
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CSC_FlyCamera::ClampAngle(c.angle, -80.0f, 80.0f), c.expected) << c.angle;
}

class FlyCameraTest : public EngineTest {
protected:
    SceneObject* camObj = nullptr;
    CSC_FlyCamera* fly = nullptr;

    // The pose is set before the component is added, so the pose under test is already in place
    // when the component captures it. Each call replaces both pointers, so a test that loops over
    // cases must not keep the old ones.
    void Build(const Vec3& at, const Quat& rot = Quat::Identity()) {
        MakeScene([&](Scene& s) {
            camObj = s.CreateObject("Main Camera");
            camObj->transform().SetPositionAndRotation(at, rot);
            fly = &camObj->AddComponent<CSC_FlyCamera>();
        });
    }
    Transform& cam() { return camObj->transform(); }
};

TEST_F(FlyCameraTest, InitMakesAPivotAtTheDefaultDistanceAndCapturesThePose) {
    Build({1, 2, 3});
    Frames(1);
    SceneObject* pivot = scene().Find(CSC_FlyCamera::kTargetName);
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(fly->target.Get(), &pivot->transform());
    // The pivot sits straight ahead of the camera: z 3 plus the default distance of 5 gives 8.
    ExpectNear(pivot->transform().position(), {1, 2, 8});
    EXPECT_NEAR(fly->distance, 5.0f, kTol);
    EXPECT_NEAR(fly->currentDistance, 5.0f, kTol);
    EXPECT_NEAR(fly->desiredDistance, 5.0f, kTol);
    ExpectNear(fly->position, {1, 2, 3});
    ExpectNear(fly->targetPosition, {1, 2, 3});
    // The look-around goal starts at yaw 180 and pitch 10 although the camera is unrotated. It is
    // kept apart from xDeg and yDeg, which do follow the camera's real angles.
    EXPECT_FLOAT_EQ(fly->targetRotationY, 180.0f);
    EXPECT_FLOAT_EQ(fly->targetRotationX, 10.0f);
    EXPECT_NEAR(fly->xDeg, 0.0f, 0.05f);
    EXPECT_NEAR(fly->yDeg, 0.0f, 0.05f);
    ExpectNear(cam().position(), {1, 2, 3});  // no input, no movement
}

TEST_F(FlyCameraTest, InitReadsTheAnglesOfATurnedCamera) {
    Build({0, 0, 0}, Quat::Euler(30.0f, 90.0f, 0.0f));
    Frames(1);
    EXPECT_NEAR(fly->xDeg, 90.0f, 1e-2f);  // its right axis points along world -Z
    EXPECT_NEAR(fly->yDeg, 30.0f, 1e-2f);  // pitched down by 30
}

TEST_F(FlyCameraTest, ReactivationRecapturesThePoseAndKeepsThePivot) {
    Build({0, 0, 0});
    input().HoldKey(KeyCode::W);
    // Three steps leave targetPosition 0.6 away from the captured start, so the checks after
    // reactivation can tell a fresh capture from stale flight state.
    Frames(3);
    input().HoldKey(KeyCode::W, false);
    camObj->SetActive(false);
    cam().SetPosition({10, 0, 0});
    camObj->SetActive(true);
    // No frame has run since SetActive(true), so the capture has to happen during activation
    // itself. Refreshing only one of the two positions would make the next frame pull the camera
    // off {10, 0, 0}.
    ExpectNear(fly->position, {10, 0, 0});
    ExpectNear(fly->targetPosition, {10, 0, 0});
    EXPECT_FLOAT_EQ(fly->targetRotationY, 180.0f);
    Frames(1);
    ExpectNear(cam().position(), {10, 0, 0});
    int pivots = 0;
    for (const auto& o : scene().objects())
        if (o->name() == CSC_FlyCamera::kTargetName) ++pivots;
    EXPECT_EQ(pivots, 1);
    // The old pivot is still at {0, 0, 5}, so the distance is measured anew to it: the square root
    // of 100 + 25, about 11.18, not the default 5.
    EXPECT_NEAR(fly->distance, Distance(Vec3{10, 0, 0}, Vec3{0, 0, 5}), kTol);
}

// One step is 0.2 units, which goes into targetPosition in full, while the camera shows 60% of it:
// 0.12. The 90-degree turn makes forward world +X and right world -Z, so movement along the world
// axes would fail.
TEST_F(FlyCameraTest, EachFlightKeyMovesSixtyPercentOfOneStepAlongTheCameraAxis) {
    struct Case {
        KeyCode key;
        Vec3 direction;  // for a camera turned 90 degrees to the right
    };
    const Case cases[] = {
        {KeyCode::W, {1, 0, 0}}, {KeyCode::S, {-1, 0, 0}}, {KeyCode::D, {0, 0, -1}},
        {KeyCode::A, {0, 0, 1}}, {KeyCode::E, {0, 1, 0}},  {KeyCode::Q, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Build({0, 1, 0}, Quat::Euler(0.0f, 90.0f, 0.0f));
        // A frame without input runs Init first, so that exactly one step follows once the key is
        // held.
        Frames(1);
        input().HoldKey(c.key);
        Frames(1);
        input().HoldKey(c.key, false);
        ExpectNear(cam().position(), Vec3{0, 1, 0} + c.direction * 0.12f);
        ExpectNear(fly->targetPosition, Vec3{0, 1, 0} + c.direction * 0.2f);
    }
}

TEST_F(FlyCameraTest, HeldKeyStepsPerFrameWhateverTheFrameTime) {
    Build({0, 0, 0});
    input().HoldKey(KeyCode::W);
    Frames(5, 0.1f);  // the first frame runs Init, then every frame steps
    // Five steps of 0.2 give 1.0 although each frame lasts 0.1 s, so the step is not scaled by
    // time. The camera's 0.6 is measured from the captured start; blending from its last position
    // each frame would have reached about 0.87.
    ExpectNear(fly->targetPosition, {0, 0, 1.0f});
    ExpectNear(cam().position(), {0, 0, 0.6f});  // always 60% of the offset: no lag
}

// Each scroll step is proportional to the desired distance. From 5, a scroll of 100 asks for about
// 333 units less and stops at the lower limit 0.6; from there, -100 asks for 40 units more and
// stops at 20.
TEST_F(FlyCameraTest, ScrollZoomStaysInRangeAndNeverMovesTheCamera) {
    Build({0, 0, 0});
    Frames(1);
    input().Scroll(100.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(fly->desiredDistance, 0.6f);
    // The current distance only eases toward the desired one, covering dt * 5, or one twelfth of
    // the gap, per frame: 5 - 4.4 / 12 is about 4.63.
    EXPECT_NEAR(fly->currentDistance, 5.0f + (0.6f - 5.0f) * kDt * 5.0f, kTol);
    input().Scroll(-100.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(fly->desiredDistance, 20.0f);
    input().Scroll(0.1f);  // a small notch: -0.1 * dt * 40 * 20
    Frames(1);
    EXPECT_NEAR(fly->desiredDistance, 20.0f - 0.1f * kDt * 40.0f * 20.0f, kTol);
    ExpectNear(cam().position(), {0, 0, 0});
    ExpectNear(fly->target->position(), {0, 0, 5});
}

// Button 2 alone pans, with Alt it orbits and with Control it zooms. All three conditions are met
// here and both axes are non-zero, so an orbit would show up in xDeg and a pan in the pivot's
// position. The zoom itself gives 5 * (1 - 0.0833), about 4.58.
TEST_F(FlyCameraTest, ZoomDragWinsOverOrbitAndPan) {
    Build({0, 0, 0});
    Frames(1);
    input().HoldMouse(2);
    input().HoldKey(KeyCode::LeftAlt);
    input().HoldKey(KeyCode::LeftControl);
    input().SetAxis("Mouse Y", 1.0f);
    input().SetAxis("Mouse X", 1.0f);
    Frames(1);
    EXPECT_NEAR(fly->desiredDistance, 5.0f + 5.0f * (1.0f * kDt * 40.0f * -0.125f), kTol);
    EXPECT_NEAR(fly->xDeg, 0.0f, 0.05f) << "no orbit while zoom-dragging";
    ExpectNear(fly->target->position(), {0, 0, 5});
    ExpectNear(cam().position(), {0, 0, 0});
}

TEST_F(FlyCameraTest, OrbitClampsThePitchAndTurnsTheCamera) {
    Build({0, 0, 0});
    Frames(1);
    input().HoldMouse(2);
    input().HoldKey(KeyCode::LeftAlt);
    input().SetAxis("Mouse X", 2.0f);
    input().SetAxis("Mouse Y", -30.0f);  // 120 degrees of pitch asked for
    Frames(1);
    // The mouse axes count for 4 degrees per unit: 2 gives a yaw of 8, and -30 gives a pitch of
    // +120, which is cut to the limit of 80.
    EXPECT_NEAR(fly->xDeg, 8.0f, 1e-3f);
    EXPECT_FLOAT_EQ(fly->yDeg, 80.0f);
    Vec3 e = fly->desiredRotation.EulerAngles();
    EXPECT_NEAR(e.x, 80.0f, 1e-2f);
    EXPECT_NEAR(e.y, 8.0f, 1e-2f);
    // The orbit step turned the camera a part of the way; the final blend keeps 40% of that.
    EXPECT_GT(Angle(cam().rotation(), Quat::Identity()), 0.1f);
    EXPECT_LT(Angle(cam().rotation(), fly->desiredRotation), Angle(Quat::Identity(), fly->desiredRotation));
    ExpectNear(cam().position(), {0, 0, 0});
}

// The pivot moves against the drag by 0.3 units per axis unit, along the camera's own axes. With
// the camera turned to +X, a drag of 1 to the right moves it +0.3 in z, and a drag of 2 upward
// moves it -0.6 in y.
TEST_F(FlyCameraTest, PanMovesOnlyThePivot) {
    Build({0, 0, 0}, Quat::Euler(0.0f, 90.0f, 0.0f));
    Frames(1);
    Vec3 pivotStart = fly->target->position();
    input().HoldMouse(2);
    input().SetAxis("Mouse X", 1.0f);
    input().SetAxis("Mouse Y", 2.0f);
    Frames(1);
    // Right of the camera is world -Z, up is world +Y.
    ExpectNear(fly->target->position(), pivotStart + Vec3{0, 0, 0.3f} + Vec3{0, -0.6f, 0});
    // Panning also gives the pivot the camera's rotation.
    EXPECT_NEAR(Angle(fly->target->rotation(), cam().rotation()), 0.0f, 1e-2f);
    ExpectNear(cam().position(), {0, 0, 0});
}

TEST_F(FlyCameraTest, LookAroundTurnsTowardTheDragAndHidesTheCursor) {
    Build({0, 0, 0});
    Frames(1);
    input().HoldMouse(1);
    input().SetAxis("Mouse X", 1.0f);
    input().SetAxis("Mouse Y", 0.5f);
    Frames(1);
    EXPECT_TRUE(fly->cursorHidden());
    // The drag adds to the starting goal at 4 degrees per unit: 180 + 4 = 184 for yaw, and 10 - 2
    // = 8 for pitch.
    EXPECT_FLOAT_EQ(fly->targetRotationY, 184.0f);
    EXPECT_FLOAT_EQ(fly->targetRotationX, 8.0f);
    Quat goal = Quat::Euler(8.0f, 184.0f, 0.0f);
    // A single frame covers 40% of the angle to the goal.
    EXPECT_NEAR(Angle(cam().rotation(), goal), 0.4f * Angle(Quat::Identity(), goal), 0.05f);
    input().HoldMouse(1, false);
    input().ClearAxes();
    // Rotation has to continue from where the last frame left it, unlike position. A blend that
    // restarted from the captured pose would stay 40% of the way there; closing 40% of the
    // remainder per frame leaves practically nothing after 30 frames.
    Frames(30);
    EXPECT_FALSE(fly->cursorHidden());
    EXPECT_NEAR(Angle(cam().rotation(), goal), 0.0f, 0.05f) << "keeps turning to the last goal";
}

class FollowCameraTest : public EngineTest {
protected:
    SceneObject* targetObj = nullptr;
    SceneObject* camObj = nullptr;
    CSC_Cam* follow = nullptr;
    void SetUp() override {
        MakeScene([&](Scene& s) {
            targetObj = s.CreateObject("Hero");
            camObj = s.CreateObject("Camera");
            camObj->transform().SetPosition({0, 5, -10});
            follow = &camObj->AddComponent<CSC_Cam>();
            follow->target = &targetObj->transform();
        });
        // This frame lets the component record its offset while the target is still at the origin,
        // which is why pos equals the camera's own starting position. Moving the target earlier
        // would change the offset.
        Frames(1);
    }
};

TEST_F(FollowCameraTest, KeepsItsStartOffsetAndClosesDtTimesHalfOfTheGap) {
    ExpectNear(follow->pos, {0, 5, -10});
    ExpectNear(camObj->transform().position(), {0, 5, -10});
    targetObj->transform().SetPosition({10, 0, 0});
    Frames(1);
    // Half of dt x 10 of the 10-unit jump.
    ExpectNear(camObj->transform().position(), {0.5f * kDt * 10.0f, 5, -10});
    // Each frame leaves 119/120 of the gap, so it shrinks but never quite closes. After 1200
    // frames about 0.0004 of the 10 units is left, well inside the wider tolerance.
    RunFor(20.0f);
    ExpectNear(camObj->transform().position(), {10, 5, -10}, 1e-2f);
}

TEST_F(FollowCameraTest, WithoutATargetOnlyItsOwnStepStops) {
    testing_support::ExpectErrorLine("MissingReference in Camera (CSC_Cam.Update): The reference to a engine::Transform is missing or its object was destroyed");
    SceneObject::Destroy(targetObj);
    Frames(1);
    // Dropping what the first frame after Destroy logged makes the count below cover exactly two
    // frames. Two errors then show that the component keeps being updated rather than being
    // switched off.
    log_.Clear();
    Frames(2);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 2);  // one line per frame, nothing more
    ExpectNear(camObj->transform().position(), {0, 5, -10});
}

}  // namespace

namespace {

class CutSceneFlightTest : public EngineTest {};

TEST_F(CutSceneFlightTest, PassesThroughEveryPointLookingAtTheTargetAndRestartsOnActivation) {
    SceneObject* camObj = nullptr;
    game::CutSceneFlight* flight = nullptr;
    MakeScene([&](Scene& s) {
        camObj = s.CreateObject("CutSceneCamera");
        flight = &camObj->AddComponent<game::CutSceneFlight>();
        flight->points = {{0, 10, 0}, {10, 20, 0}, {20, 10, 10}, {30, 5, 30}};
        flight->lookAt = {0, 0, 50};
        flight->duration = 3.0f;
    });
    // Four points make three equal segments, so point i is reached at i / 3 of the path. Values
    // outside 0 to 1 are held at the ends.
    for (size_t i = 0; i < flight->points.size(); ++i)
        ExpectNear(flight->PointAt(static_cast<float>(i) / 3.0f), flight->points[i]);
    ExpectNear(flight->PointAt(-1.0f), flight->points.front());
    ExpectNear(flight->PointAt(2.0f), flight->points.back());

    // No frame has run yet: the camera is put on the first point during activation, so it is never
    // seen at its old place. The same holds for the restart at the end of this test.
    ExpectNear(camObj->transform().position(), {0, 10, 0});
    RunFor(1.0f);
    // One second is a third of the 3-second duration, hence the second point. The tolerance allows
    // for the time falling slightly beside it.
    ExpectNear(camObj->transform().position(), {10, 20, 0}, 0.3f);
    const Vec3 toTarget = (flight->lookAt - camObj->transform().position()).Normalized();
    ExpectNear(camObj->transform().forward(), toTarget, 1e-3f);
    // This makes 4 seconds in total, one more than the flight lasts.
    RunFor(3.0f);
    ExpectNear(camObj->transform().position(), {30, 5, 30});  // stays at the end

    camObj->SetActive(false);
    camObj->SetActive(true);
    ExpectNear(camObj->transform().position(), {0, 10, 0});
}

}  // namespace
