// The turret model: start-up, holding the pose at the limited turn speed, and the engaged aim.
#include <gtest/gtest.h>

#include "enemies/CSC_TurretTurn.h"
#include "enemies/FieldOfView.h"
#include "engine/animation/Animator.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using game::CSC_TurretTurn;
using game::FieldOfView;
using testing_support::EngineTest;

namespace {

// Counts the gun's firing clip through its animation event.
class ShotCounter : public Component {
public:
    int shots = 0;
    void fire() { ++shots; }
    GS_METHODS();
};
GS_DEFINE_METHODS(ShotCounter, Component, GS_M(ShotCounter, fire))

std::shared_ptr<const AnimatorController> GunAnim() {
    auto c = std::make_shared<AnimatorController>("Gun");
    c->AddTrigger("Fire");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    AnimatorState& idle = base.AddState("Idle", 1.0f, true);
    AnimatorState& shoot = base.AddState("Fire", 0.05f, false);
    shoot.AddEvent(0.0f, "fire");
    shoot.AddTransition("Idle", 0.0f).AtExitTime(1.0f);
    idle.AddTransition("Fire", 0.0f).When(ConditionMode::If, "Fire");
    return c;
}

class TurretTurnTest : public EngineTest {
protected:
    SceneObject* mount = nullptr;  // what the turret stands on
    SceneObject* body = nullptr;
    SceneObject* head = nullptr;
    SceneObject* barrel = nullptr;
    SceneObject* gun = nullptr;
    CSC_TurretTurn* turn = nullptr;
    FieldOfView* view = nullptr;

    void Build(const std::string& tag = "Player", bool sameAxis = false, Quat barrelPose = Quat::Identity()) {
        MakeScene([&](Scene& s) {
            mount = s.CreateObject("Roof");
            body = s.CreateObject("Turret", &mount->transform());
            head = s.CreateObject("Head", &body->transform());
            head->transform().SetLocalPosition({0, 1, 0});
            barrel = sameAxis ? head : s.CreateObject("Barrel", &head->transform());
            barrel->transform().SetRotation(barrelPose);
            gun = s.CreateObject("Gun", &barrel->transform());
            gun->AddComponent<Animator>().controller = GunAnim();
            gun->AddComponent<ShotCounter>();
            view = &body->AddComponent<FieldOfView>();
            turn = &body->AddComponent<CSC_TurretTurn>();
            turn->HorizontalAxis = &head->transform();
            turn->VerticalAxis = &barrel->transform();
            turn->EnemiesTag = tag;
            turn->Weap = {{&gun->transform(), 0.05f}};
            turn->View = view;
        });
        Frames(1);
        view->SetEnabled(false);  // its outputs stay as the test sets them
    }
    int Shots() const { return gun->GetComponent<ShotCounter>()->shots; }
};

TEST_F(TurretTurnTest, EmptyTagLogsOnceAndChangesNothingElse) {
    Build("", false, Quat::Euler(20.0f, 0.0f, 0.0f));
    EXPECT_EQ(log_.Count(LogLevel::Warning, "No NameEnemiesTag !"), 1);
    Frames(30);
    EXPECT_EQ(log_.Count(LogLevel::Warning, "No NameEnemiesTag !"), 1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(turn->fireCountdowns(), std::vector<float>{0.0f});
    EXPECT_NEAR(Angle(head->transform().rotation(), Quat::Identity()), 0.0f, 1e-2f);
    EXPECT_NEAR(Angle(barrel->transform().rotation(), Quat::Euler(20.0f, 0.0f, 0.0f)), 0.0f, 1e-2f)
        << "a pitched barrel holds its pitch";
    EXPECT_EQ(Shots(), 0);
}

TEST_F(TurretTurnTest, ATagIsEnoughToStartQuietly) {
    Build("Player");
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 0);
    EXPECT_FALSE(turn->engaged());
}

TEST_F(TurretTurnTest, YawFollowsItsTurnedParentAtFiveDegreesAFrame) {
    Build();
    // A turn of 30 degrees in one go: the head follows 5 of them and holds there.
    mount->transform().SetRotation(Quat::Euler(0.0f, 30.0f, 0.0f));
    Frames(1);
    EXPECT_NEAR(head->transform().eulerAngles().y, 5.0f, 0.02f);
    Frames(5);
    EXPECT_NEAR(head->transform().eulerAngles().y, 5.0f, 0.02f);

    // A steady turn of 10 degrees a frame is followed at 5; one of 2 a frame is followed fully.
    for (int frame = 1; frame <= 6; ++frame) {
        mount->transform().Rotate(Vec3::Up(), 10.0f, Space::World);
        Frames(1);
    }
    EXPECT_NEAR(head->transform().eulerAngles().y, 35.0f, 0.05f);
    const float before = head->transform().eulerAngles().y;
    for (int frame = 1; frame <= 5; ++frame) {
        mount->transform().Rotate(Vec3::Up(), 2.0f, Space::World);
        Frames(1);
    }
    EXPECT_NEAR(head->transform().eulerAngles().y, before + 10.0f, 0.05f);

    turn->SpeedTurn = 100.0f;  // 10 degrees a frame
    mount->transform().Rotate(Vec3::Up(), 30.0f, Space::World);
    Frames(1);
    EXPECT_NEAR(head->transform().eulerAngles().y, before + 20.0f, 0.05f);
}

TEST_F(TurretTurnTest, BarrelLosesItsRollAtOnceAndFollowsItsPitch) {
    Build("Player", false, Quat::Euler(10.0f, 0.0f, 25.0f));
    Vec3 e = barrel->transform().eulerAngles();
    EXPECT_NEAR(e.z, 0.0f, 1e-2f);
    EXPECT_NEAR(e.x, 10.0f, 0.05f);

    Build("Player", false, Quat::Euler(10.0f, 0.0f, 0.0f));
    // Something else pitches the barrel by 30: it follows 5 of them.
    barrel->transform().SetRotation(Quat::Euler(40.0f, 0.0f, 0.0f));
    Frames(1);
    EXPECT_NEAR(barrel->transform().eulerAngles().x, 15.0f, 0.05f);
}

TEST_F(TurretTurnTest, SharedAxisHoldsAndFollowsToo) {
    Build("Player", true);
    mount->transform().SetRotation(Quat::Euler(0.0f, -20.0f, 0.0f));
    Frames(3);
    EXPECT_NEAR(Angle(head->transform().rotation(), body->transform().rotation()), 15.0f, 1e-2f);
    EXPECT_NEAR(head->transform().eulerAngles().z, 0.0f, 1e-2f);
}

TEST_F(TurretTurnTest, EngagedItTurnsTowardThePointWithinItsLimits) {
    Build();
    turn->Engage({10.0f, 1.0f, 10.0f});  // 45 degrees to the right, level with the head
    Frames(4);
    EXPECT_NEAR(head->transform().eulerAngles().y, 20.0f, 0.05f);
    Frames(20);
    EXPECT_NEAR(head->transform().eulerAngles().y, 45.0f, 0.05f);
    EXPECT_NEAR(barrel->transform().eulerAngles().x, 0.0f, 0.05f);

    // Above it: the barrel pitches up (negative x) while the head keeps its yaw.
    turn->Engage({0.0f, 11.0f, 10.0f});
    Frames(40);
    EXPECT_NEAR(head->transform().eulerAngles().y, 0.0f, 0.05f);
    EXPECT_NEAR(barrel->transform().eulerAngles().x, 360.0f - 45.0f, 0.1f);

    // Behind, past the 90 degree limit: the yaw stops at the limit and the pitch is dropped.
    turn->Engage({-10.0f, 11.0f, -1.0f});
    Frames(60);
    EXPECT_NEAR(head->transform().eulerAngles().y, 270.0f, 0.05f);
    EXPECT_NEAR(barrel->transform().eulerAngles().x, 0.0f, 0.1f);

    turn->Disengage();
    Frames(5);
    EXPECT_NEAR(head->transform().eulerAngles().y, 270.0f, 0.05f) << "holds the pose it had";
}

TEST_F(TurretTurnTest, EngagedGunsFireOnTheirCountdownOnlyWhileTheViewHasATarget) {
    Build();
    SceneObject* hero = scene().CreateObject("Hero");
    turn->Engage({0, 1, 10});
    Frames(10);
    EXPECT_EQ(Shots(), 0) << "no target in view, no fire";
    EXPECT_EQ(turn->fireCountdowns(), std::vector<float>{0.0f});

    view->Target = &hero->transform();
    Frames(1);
    EXPECT_FLOAT_EQ(turn->fireCountdowns()[0], 0.05f);
    Frames(
        2);  // the trigger set after the animation phase starts the clip next frame; its event the one after
    EXPECT_EQ(Shots(), 1);
    Frames(60);
    // 0.05 falls by 0.01 a frame: one shot every six or seven frames.
    EXPECT_GE(Shots(), 1 + 60 / 7);
    EXPECT_LE(Shots(), 1 + 60 / 6);

    view->Target.Reset();
    Frames(2);  // a trigger set in the last frame may still play
    const int before = Shots();
    Frames(20);
    EXPECT_EQ(Shots(), before);
}

TEST_F(TurretTurnTest, MissingViewStopsOnlyTheFiringStep) {
    testing_support::ExpectErrorLine("MissingReference in Turret (CSC_TurretTurn.LateUpdate): The reference to a game::FieldOfView is missing or its object was destroyed");
    Build();
    turn->View.Reset();
    turn->Engage({10.0f, 1.0f, 10.0f});
    Frames(3);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 3);  // one line a frame
    EXPECT_NEAR(head->transform().eulerAngles().y, 15.0f, 0.05f) << "the aim still runs";
}

}  // namespace
