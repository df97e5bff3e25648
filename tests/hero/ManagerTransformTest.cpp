// Robot and car: the two cinematics, their timing and sound, the poses, the one-time car hint,
// the minimap's target and the skins of the chosen character.
#include <gtest/gtest.h>

#include "engine/storage/Settings.h"
#include "hero/EnabledComplete.h"
#include "tests/hero/ManagerFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using hero_test::ManagerTest;

namespace {

// Compares within small tolerances, because poses copied through transforms can pick up rounding.
// Scale is not compared.
void ExpectSamePose(const Transform& a, const Transform& b) {
    EXPECT_LT(Distance(a.position(), b.position()), 1e-5f);
    EXPECT_LT(Angle(a.rotation(), b.rotation()), 0.01f);
}

class TransformTest : public ManagerTest {
protected:
    // Checks what must be off as well as what must be on, so a switch that leaves a camera, a
    // canvas or the animated model behind fails.
    bool RobotForm() const {
        return robot->activeSelf() && tpCamera->activeSelf() && tpCanvas->activeSelf() && !car->activeSelf() &&
               !carCamera->activeSelf() && !carCanvas->activeSelf() && !model->activeSelf() &&
               !animCamera->activeSelf();
    }
    bool CarForm() const {
        return car->activeSelf() && carCamera->activeSelf() && carCanvas->activeSelf() && !robot->activeSelf() &&
               !tpCamera->activeSelf() && !tpCanvas->activeSelf() && !model->activeSelf() &&
               !animCamera->activeSelf();
    }
    // Only the model and the animation camera; no form and no HUD.
    bool Cinematic() const {
        return model->activeSelf() && animCamera->activeSelf() && !robot->activeSelf() && !car->activeSelf() &&
               !tpCanvas->activeSelf() && !carCanvas->activeSelf() && !tpCamera->activeSelf() &&
               !carCamera->activeSelf();
    }
    // A running total since the test began, not the sounds since the last check.
    int Sounds() { return audio().CountPlayed("TransformSound"); }
};

// The scene starts in robot form, which the other tests take as their starting point.
TEST_F(TransformTest, ManagerIsTheSceneSingleton) {
    EXPECT_EQ(Manager::Instance.Get(), m);
    EXPECT_TRUE(RobotForm());
}

// The poses are copied as the cinematic begins, while the car is still inactive, so they are
// checked before any time passes and again once the car shows. Each camera takes over from the
// pose of the one before it.
TEST_F(TransformTest, TheCarTakesOverExactlyWhereTheRobotStood) {
    m->OnTransformToCar();
    EXPECT_TRUE(Cinematic());
    ExpectSamePose(car->transform(), robot->transform());
    ExpectSamePose(model->transform(), robot->transform());
    ExpectSamePose(animCamera->transform(), tpCameraPose->transform());
    EXPECT_TRUE(anim->GetBool("Transform"));
    EXPECT_FLOAT_EQ(anim->speed, 0.7f);
    // Longer than the change takes, which is about 2.5 s with the fixture's waits.
    Run(3.0f);
    ASSERT_TRUE(CarForm());
    // Compared with plain numbers as well, since two transforms that were both wrong in the same
    // way would still match each other.
    EXPECT_LT(Distance(car->transform().position(), Vec3{12, 0, -4}), 1e-5f);
    EXPECT_LT(Angle(car->transform().rotation(), Quat::Euler(0, 37, 0)), 0.01f);
    ExpectSamePose(carCamera->transform(), tpCameraPose->transform());

    // The car drives off; the robot comes back where it stopped, facing its way.
    car->transform().SetPositionAndRotation({-30, 0.5f, 60}, Quat::Euler(0, 200, 0));
    m->TransformToRobot();
    EXPECT_TRUE(Cinematic());
    ExpectSamePose(robot->transform(), car->transform());
    ExpectSamePose(model->transform(), car->transform());
    ExpectSamePose(animCamera->transform(), carCameraPose->transform());
    EXPECT_TRUE(anim->GetBool("Robot"));
    Run(3.0f);
    ASSERT_TRUE(RobotForm());
    EXPECT_LT(Distance(robot->transform().position(), Vec3{-30, 0.5f, 60}), 1e-4f);
    ExpectSamePose(tpCamera->transform(), carCameraPose->transform());
}

// The robot on a wall stands across it (its up along the face's normal): the car it turns into
// stands on its wheels, clear of the wall, not on its tail against it.
TEST_F(TransformTest, ACarMadeOnAWallStandsUprightClearOfIt) {
    // Forward is up the wall and the hero's up points to -X, so the wall's face looks along -X.
    // Moving clear of it therefore lowers x from 12 to 12 - kWallClearance, while the height stays
    // 6.
    robot->transform().SetPositionAndRotation({12, 6, -4}, Quat::LookRotation(Vec3::Up(), Vec3::Left()));
    m->OnTransformToCar();
    EXPECT_LT(Distance(car->transform().up(), Vec3::Up()), 1e-4f) << "upright";
    EXPECT_LT(Distance(car->transform().position(), Vec3{12 - Manager::kWallClearance, 6, -4}), 1e-4f)
        << "out from the face";
    ExpectSamePose(model->transform(), car->transform());
    Run(3.0f);
    ASSERT_TRUE(CarForm());
    EXPECT_LT(Distance(car->transform().up(), Vec3::Up()), 1e-4f);
}

// A car that stopped tilted (on a slope, a kerb, after a crash) hands the robot its heading
// only: the robot, whose body never turns by itself, would keep the tilt for good.
TEST_F(TransformTest, TheRobotTakesATiltedCarsHeadingButStandsUpright) {
    // The tilts below are given to a car already in play, so the scene has to be in car form
    // first.
    m->OnTransformToCar();
    Run(3.0f);
    ASSERT_TRUE(CarForm());
    // Pitch with roll, pitch alone, roll alone and a car almost on its nose, where the heading is
    // hardest to recover. For {10, 200, -18} the robot must keep the yaw of 200 and lose the rest.
    const struct {
        float pitch, yaw, roll;
    } tilts[] = {{10, 200, -18}, {-25, 37, 0}, {0, 300, 40}, {85, 90, 0}};
    for (const auto& tilt : tilts) {
        SCOPED_TRACE(testing::Message() << tilt.pitch << ", " << tilt.yaw << ", " << tilt.roll);
        car->transform().SetPositionAndRotation({-30, 0.5f, 60}, Quat::Euler(tilt.pitch, tilt.yaw, tilt.roll));
        m->TransformToRobot();
        EXPECT_LT(Distance(robot->transform().position(), car->transform().position()), 1e-5f);
        EXPECT_LT(Distance(robot->transform().up(), Vec3::Up()), 1e-4f) << "upright";
        // DeltaAngle takes the shortest way round, so a heading of 200 read back as -160 still
        // counts as equal.
        EXPECT_NEAR(math::DeltaAngle(robot->transform().eulerAngles().y, tilt.yaw), 0.0f, 0.05f)
            << "the car's heading";
        Run(3.0f);
        ASSERT_TRUE(RobotForm());
        EXPECT_LT(Distance(robot->transform().up(), Vec3::Up()), 1e-4f);
        // Back to the car, because the next tilt is set on the car and needs car form.
        m->OnTransformToCar();
        Run(3.0f);
        ASSERT_TRUE(CarForm());
    }
}

// The two waits run one after the other. With 0.5 and 2.0 the checks fall at 0.47 and 0.53 s
// around the pulse's end, then at 2.47 and 2.53 s around the switch. The second case, 1.2 + 0.4,
// shows that neither length is fixed.
TEST_F(TransformTest, RobotToCarLastsThePulseAndTheCarWait) {
    struct Case {
        float pulse, wait;
    };
    for (Case c : {Case{0.5f, 2.0f}, Case{1.2f, 0.4f}}) {
        SCOPED_TRACE(testing::Message() << c.pulse << " + " << c.wait);
        m->BoolFalseWait = c.pulse;
        m->waitTimeForCar = c.wait;
        m->OnTransformToCar();
        Run(c.pulse - 0.03f);
        EXPECT_TRUE(anim->GetBool("Transform"));
        Run(0.06f);
        EXPECT_FALSE(anim->GetBool("Transform")) << "the pulse ends after BoolFalseWait";
        EXPECT_TRUE(Cinematic());
        Run(c.wait - 0.06f);
        EXPECT_TRUE(Cinematic());
        Run(0.06f);
        EXPECT_TRUE(CarForm());
        m->TransformToRobot();
        // Ample for the way back with either pulse, so the next case starts as a robot.
        Run(5.0f);
        ASSERT_TRUE(RobotForm());
    }
}

// The way back is the 0.5 s pulse plus 1.8 s, 2.3 s in all: still the cinematic at 2.27 s, a robot
// at 2.33 s. If the 4 s car wait counted here, the robot would not appear before 4.5 s.
TEST_F(TransformTest, CarToRobotLastsThePulseAndAFixedWait) {
    m->waitTimeForCar = 4.0f;  // not used on the way back
    m->OnTransformToCar();
    // Covers the pulse and the 4 s wait set above, 4.5 s together.
    Run(5.0f);
    ASSERT_TRUE(CarForm());
    m->TransformToRobot();
    Run(0.47f);
    EXPECT_TRUE(anim->GetBool("Robot"));
    Run(0.06f);
    EXPECT_FALSE(anim->GetBool("Robot"));
    Run(1.8f - 0.06f);
    EXPECT_TRUE(Cinematic());
    Run(0.06f);
    EXPECT_TRUE(RobotForm());
}

// On the way to the car there is silence at 0.97 s and one sound at 1.03 s. On the way back the
// sound is played inside TransformToRobot itself, before any frame runs.
TEST_F(TransformTest, TheSoundStartsOneSecondIntoRobotToCarButAtOnceOnTheWayBack) {
    m->OnTransformToCar();
    Run(0.97f);
    EXPECT_EQ(Sounds(), 0);
    Run(0.06f);
    EXPECT_EQ(Sounds(), 1);
    Run(2.0f);
    ASSERT_TRUE(CarForm());
    m->TransformToRobot();
    EXPECT_EQ(Sounds(), 2);
    Run(3.0f);
    // Still two after the whole way back, so the sound is not started a second time after a delay.
    EXPECT_EQ(Sounds(), 2);
}

// The car appears at about 2.5 s and the hint stays for 3 s from then: visible at 5.45 s, gone at
// 5.6 s.
TEST_F(TransformTest, TheCarHintShowsOnlyOnTheFirstCarOfAnInstallation) {
    m->OnTransformToCar();
    Run(2.55f);
    ASSERT_TRUE(CarForm());
    EXPECT_TRUE(guide->activeSelf());
    // The flag is still 0 while the hint is up, and is stored by the time the hint closes.
    EXPECT_EQ(Settings::GetInt("FirstTime", 0), 0);
    Run(2.9f);
    EXPECT_TRUE(guide->activeSelf());
    Run(0.15f);
    EXPECT_FALSE(guide->activeSelf()) << "shown for 3 s";
    EXPECT_EQ(Settings::GetInt("FirstTime", 0), 1);

    m->TransformToRobot();
    Run(3.0f);
    m->OnTransformToCar();
    Run(3.0f);
    ASSERT_TRUE(CarForm());
    EXPECT_FALSE(guide->activeSelf());

    // Stored on disk: a new run of the game skips it too.
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("FirstTime", 0), 1);
}

TEST_F(TransformTest, AStoredFirstTimeSkipsTheHint) {
    // Stored before the first change, so this installation counts as one that has already seen the
    // hint.
    Settings::SetInt("FirstTime", 1);
    m->OnTransformToCar();
    Run(3.0f);
    ASSERT_TRUE(CarForm());
    EXPECT_FALSE(guide->activeSelf());
}

// The target changes with the form and not with the button: it is still the robot at 2.4 s and the
// car at 2.6 s. The way back takes only 2.3 s, so there the robot is followed again by 2.4 s.
TEST_F(TransformTest, TheMinimapFollowsTheActiveForm) {
    EXPECT_EQ(m->map.Get(), map) << "found in the scene when it starts";
    m->OnTransformToCar();
    Run(2.4f);
    EXPECT_EQ(map->followed(), &robot->transform()) << "unchanged during the cinematic";
    Run(0.2f);
    EXPECT_EQ(map->followed(), &car->transform());
    m->TransformToRobot();
    Run(2.4f);
    EXPECT_EQ(map->followed(), &robot->transform());
}

// Components on a form may depend on OnEnable running at each return. A round trip has to switch
// the robot off and on exactly once, which takes the count from 1 to 2.
TEST_F(TransformTest, ReactivatingAFormRerunsItsActivation) {
    struct Counter : Component {
        int enables = 0;
        void OnEnable() override { ++enables; }
    };
    Counter& c = robot->AddComponent<Counter>();
    // Adding a component to an active object enables it at once, so the count starts at 1.
    ASSERT_EQ(c.enables, 1);
    m->OnTransformToCar();
    Run(3.0f);
    m->TransformToRobot();
    Run(2.5f);
    EXPECT_EQ(c.enables, 2);
}

TEST_F(TransformTest, EnabledCompleteHidesBothForms) {
    SceneObject* screen = scene().CreateObject("Complete");
    // Switched off before the component is added, so that it does not get enabled before its two
    // references are set.
    screen->SetActive(false);
    EnabledComplete& e = screen->AddComponent<EnabledComplete>();
    e.PlayerCar = car;
    e.PlayerRobot = robot;
    // The robot is active from the start. With the car switched on too, both forms have something
    // to lose when the screen opens.
    car->SetActive(true);
    screen->SetActive(true);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_FALSE(robot->activeSelf());
}

// --- Skins ---

class SkinTest : public ManagerTest, public testing::WithParamInterface<int> {
protected:
    // The character has to be chosen here, before the scene starts, because Manager puts on the
    // materials in its Start.
    void Configure() override { GameManager::Instance().CurrentPlayer = GetParam(); }
};

TEST_P(SkinTest, BothFormsAndTheModelWearTheChosenCharacter) {
    const int c = GetParam();
    EXPECT_EQ(m->PlayerRobotMesh->material, robotMats[c]);
    EXPECT_EQ(m->PlayerRobotAminationMesh->material, robotMats[c]);
    EXPECT_EQ(m->MeshRendereForPlayerCar->material, carMats[c]);
    // The animated model's car is made of several renderers, and one left out would show the wrong
    // skin during the cinematic.
    for (const Ref<Renderer>& part : m->MeshRendereForAnimationCar) EXPECT_EQ(part->material, carMats[c]);
}

INSTANTIATE_TEST_SUITE_P(Characters, SkinTest, testing::Values(0, 1, 2));

class BadCharacterTest : public ManagerTest {
protected:
    // Beyond the characters 0 to 2 covered above, and without materials in the scene.
    void Configure() override { GameManager::Instance().CurrentPlayer = 7; }
};

// The exception ends Manager's Start at the skinning. What comes before it, such as the kill
// counter, has been done; the mesh keeps its null material, and changing form still works.
TEST_F(BadCharacterTest, ACharacterWithoutMaterialsStopsOnlyTheSkinning) {
    testing_support::ExpectErrorLinesStartingWith("Exception in Manager (Manager.Start): ");
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_NE(log_.Lines().back().text.find("Exception in Manager (Manager.Start)"), std::string::npos);
    EXPECT_EQ(m->PlayerRobotMesh->material, nullptr);
    EXPECT_EQ(killText->text, "0 /999") << "the kill counter was set before";
    m->OnTransformToCar();
    Run(3.0f);
    EXPECT_TRUE(car->activeSelf()) << "the game goes on";
}

}  // namespace
