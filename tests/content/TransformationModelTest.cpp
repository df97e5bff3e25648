// The transformation as the player sees it: the chosen robot folds into the hero's car over the
// whole cinematic and ends as exactly the car that is then driven; the car unfolds back into the
// robot; each character keeps its colours; the cars' wheels, steering wheel and bodies move with
// the car. All at 60 frames a second over the 50 Hz physics step.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/BodyModels.h"
#include "content/Roster.h"
#include "content/TransformationSetup.h"
#include "engine/animation/Animator.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelLibrary.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

constexpr float kDt = 1.0f / 60.0f;
using T = content::TransformationTiming;

float ScaleOf(const Mat4& m) { return Vec3{m.m[0][0], m.m[0][1], m.m[0][2]}.Magnitude(); }

class TransformationModelTest : public GameFlowTest, public testing::WithParamInterface<int> {
protected:
    content::HeroForms forms;
    SceneObject* robot = nullptr;

    void Build(int character) {
        GameManager::Instance().CurrentPlayer = character;
        MakeScene([&](Scene& s) {
            SceneObject* ground = s.CreateObject("Ground");
            ground->SetStatic(true);
            ground->transform().SetPosition({0, -0.5f, 0});
            // Not too wide: Bullet's ray test on a box hundreds of metres across is centimetres off.
            ground->AddComponent<BoxCollider>().size = {80, 1, 80};
            robot = s.CreateObject("Hero");
            robot->SetTag("Player");
            robot->SetLayer(10);
            robot->transform().SetPositionAndRotation({24, 0, 6}, Quat::Euler(0, 30, 0));
            forms = content::BuildHeroForms(s, *robot, nullptr, nullptr, 0);
        });
        Frames(1);
    }
    Animator& Model() { return *forms.model.animator; }
    Mat4 Bone(const char* name) { return Model().BoneWorldMatrix(Model().FindBone(name)); }
    // A bone's position in the model's own frame (standing on its origin, front +Z).
    Vec3 Local(const char* name) {
        return Model().transform().InverseTransformPoint(PositionOfMatrix(Bone(name)));
    }
    static void Click(SceneObject& canvas) {
        canvas.transform().Find("TransformButton")->gameObject().GetComponent<Button>()->Click();
    }
};

const char* const kPieces[] = {"Nose", "Tail", "DoorL", "DoorR", "Hood", "Cabin"};
const char* const kWheels[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

TEST_P(TransformationModelTest, TheRobotFoldsIntoTheCarThatIsThenDrivenOverTheWholeCinematic) {
    Build(GetParam());
    Click(*forms.thirdPersonCanvas);
    Frames(1);
    ASSERT_TRUE(forms.model.root->activeSelf());
    EXPECT_TRUE(Model().GetCurrentAnimatorStateInfo(0).IsName("RobotToCar"));
    // At first the robot stands as the hero did, the car's pieces hidden inside it.
    EXPECT_GT(Local("Head").y, 1.4f);
    for (const char* p : kPieces) EXPECT_LT(ScaleOf(Bone(p)), 0.1f) << p;

    // Halfway it is going down and the pieces are on their way.
    RunFor(1.25f - kDt);
    EXPECT_LT(Local("Head").y, 1.3f);
    int onTheWay = 0;
    for (const char* p : kPieces) onTheWay += ScaleOf(Bone(p)) > 0.2f && ScaleOf(Bone(p)) < 0.99f;
    EXPECT_GE(onTheWay, 2);

    // A little before the end every piece is home, full size, and the robot lies inside the body.
    RunFor(2.35f - 1.25f);
    ASSERT_FALSE(forms.car.car->activeSelf());
    const AnimatorStateInfo info = Model().GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("RobotToCar"));
    EXPECT_NEAR(info.normalizedTime, 2.35f / (T::kBoolFalseWait + T::kWaitTimeForCar), 0.02f);
    for (const char* p : kPieces) EXPECT_NEAR(ScaleOf(Bone(p)), 1.0f, 1e-3f) << p;
    for (const char* b : {"Head", "Hand.L", "Hand.R", "Foot.L", "Foot.R", "Chest", "Hips"}) {
        const Vec3 p = Local(b);
        EXPECT_LT(std::fabs(p.x), 0.85f) << b;
        EXPECT_GT(p.y, 0.34f) << b;
        EXPECT_LT(p.y, 0.9f) << b;
        EXPECT_LT(std::fabs(p.z), 2.05f) << b;
    }

    // Then the car settles on its springs, and at the cinematic's end (the clip's end) the car
    // takes over: its body is where the pieces locked, its wheels where the model's were.
    RunFor(2.47f - 2.35f);
    ASSERT_FALSE(forms.car.car->activeSelf());
    std::vector<Vec3> pieces, wheels;
    for (const char* p : kPieces) pieces.push_back(PositionOfMatrix(Bone(p)));
    for (const char* w : kWheels) wheels.push_back(PositionOfMatrix(Bone(w)));
    RunFor(T::kBoolFalseWait + T::kWaitTimeForCar - 2.47f + 2 * kDt);
    ASSERT_TRUE(forms.car.car->activeSelf());
    EXPECT_FALSE(forms.model.root->activeSelf());
    const ModelAsset& car = *ModelLibrary::Load(content::models::kHeroCar);
    EXPECT_EQ(forms.car.body->model.get(), &car) << "the hero's car wears the hero's car model";
    const Mat4& body = forms.car.body->transform().localToWorldMatrix();
    for (size_t i = 0; i < std::size(kPieces); ++i) {
        const Vec3 at = body.MultiplyPoint(car.skeleton->bones[static_cast<size_t>(car.skeleton->Find(kPieces[i]))].position);
        EXPECT_LT(Distance(pieces[i], at), 0.03f) << kPieces[i];
    }
    for (size_t i = 0; i < std::size(kWheels); ++i) {
        const Transform* hub = forms.car.car->transform().Find(kWheels[i]);
        ASSERT_NE(hub, nullptr);
        EXPECT_LT(Distance(wheels[i], hub->position()), 0.05f) << kWheels[i];
    }
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_P(TransformationModelTest, TheCarUnfoldsIntoTheRobotStandingOnTheStreet) {
    Build(GetParam());
    Click(*forms.thirdPersonCanvas);
    RunFor(T::kBoolFalseWait + T::kWaitTimeForCar + 0.5f);
    ASSERT_TRUE(forms.car.car->activeSelf());
    const Vec3 car = forms.car.car->transform().position();
    EXPECT_NEAR(car.y, forms.car.vehicle->RestHeight(), 0.03f) << "stands on its springs";
    Click(*forms.car.canvas);
    Frames(1);
    // Placed where the car's body rode, the model stands on the street under it, as the car.
    EXPECT_TRUE(Model().GetCurrentAnimatorStateInfo(0).IsName("CarToRobot"));
    EXPECT_NEAR(forms.model.root->transform().position().y, 0.0f, 0.02f);
    for (const char* p : kPieces) EXPECT_NEAR(ScaleOf(Bone(p)), 1.0f, 1e-3f) << p;
    EXPECT_LT(Local("Head").y, 0.9f);

    // Just before the robot takes over it stands again, the pieces back inside it.
    RunFor(T::kBoolFalseWait + T::kRobotWait - 2 * kDt);
    ASSERT_FALSE(robot->activeSelf());
    EXPECT_GT(Local("Head").y, 1.4f);
    for (const char* p : kPieces) EXPECT_LT(ScaleOf(Bone(p)), 0.1f) << p;
    RunFor(3 * kDt);
    EXPECT_TRUE(robot->activeSelf());
    EXPECT_FALSE(forms.model.root->activeSelf());
    EXPECT_NEAR(robot->transform().position().y, 0.0f, 0.02f) << "on the street, as the cinematic left it";
    EXPECT_NEAR(Distance(Vec3{robot->transform().position().x, 0, robot->transform().position().z}, Vec3{car.x, 0, car.z}),
                0.0f, 0.02f);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_P(TransformationModelTest, EachCharacterKeepsItsColoursThroughTheTransformation) {
    const int c = GetParam();
    Build(c);
    const Manager& m = *forms.manager;
    EXPECT_EQ(forms.model.robotBody->material, m.PlayermaterialsToChange[static_cast<size_t>(c)]);
    EXPECT_EQ(m.PlayerRobotMesh->material, m.PlayermaterialsToChange[static_cast<size_t>(c)]);
    ASSERT_EQ(forms.model.carPanels.size(), 1u);
    EXPECT_EQ(forms.model.carPanels[0]->material, m.PlayerCarMaterialsToChange[static_cast<size_t>(c)]);
    EXPECT_EQ(forms.car.body->material, m.PlayerCarMaterialsToChange[static_cast<size_t>(c)]);
    // The robot in the cinematic is the robot played: the same look, its lights the same colour.
    const ModelAsset& played = *ModelLibrary::Load(content::RobotModelPath(c));
    const ModelAsset& folding = *forms.model.robotBody->model;
    const std::string path = content::TransformationModelPath(c);
    EXPECT_EQ(folding.path.substr(folding.path.size() - std::min(folding.path.size(), path.size())), path);
    for (const char* material : {"Body", "Joint", "Trim"}) {
        const int a = played.FindMaterial(material), b = folding.FindMaterial(material);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_EQ(played.materials[static_cast<size_t>(a)].baseColor, folding.materials[static_cast<size_t>(b)].baseColor)
            << material;
    }
    // The roster is the one source of a character's colours: the models wear them as shipped.
    const content::RosterEntry& entry = content::RosterAt(c);
    EXPECT_EQ(played.materials[static_cast<size_t>(played.FindMaterial("Body"))].baseColor, entry.body);
    EXPECT_EQ(m.PlayermaterialsToChange[static_cast<size_t>(c)]->color, entry.body);
    // Each renderer draws its own part of the model and no mesh twice.
    size_t drawn = forms.model.robotBody->meshes.size() + forms.model.carPanels[0]->meshes.size();
    EXPECT_EQ(drawn, folding.meshes.size());
    for (const std::string& mesh : forms.model.carPanels[0]->meshes) EXPECT_EQ(mesh.rfind("Car.", 0), 0u) << mesh;
}

INSTANTIATE_TEST_SUITE_P(Roster, TransformationModelTest, testing::Range(0, content::kRobotModelCount));

// Without the shipped models (an asset folder gone) every body is a stand-in and the cinematic
// still runs its course: the car takes over on time and the robot comes back.
class TransformationWithoutModelsTest : public TransformationModelTest {
protected:
    testing_support::TempDir empty_;
    void SetUp() override {
        ::setenv("GEARSHIFT_ASSET_DIR", empty_.path().c_str(), 1);
        ModelLibrary::Clear();
    }
    void TearDown() override {
        ::unsetenv("GEARSHIFT_ASSET_DIR");
        ModelLibrary::Clear();
    }
};

TEST_F(TransformationWithoutModelsTest, TheCinematicStillRunsItsCourseWithStandIns) {
    testing_support::ExpectErrorLinesStartingWith("Model '" + empty_.path());
    Build(0);
    ASSERT_TRUE(forms.model.robotBody->model->standIn);
    EXPECT_TRUE(forms.model.carPanels.empty()) << "a stand-in has no car pieces";
    Click(*forms.thirdPersonCanvas);
    RunFor(T::kBoolFalseWait + T::kWaitTimeForCar + 2 * kDt);
    EXPECT_TRUE(forms.car.car->activeSelf());
    EXPECT_TRUE(forms.car.body->model->standIn);
    Click(*forms.car.canvas);
    RunFor(T::kBoolFalseWait + T::kRobotWait + 2 * kDt);
    EXPECT_TRUE(robot->activeSelf());
    // One line for each file that could not be read, nothing else.
    for (const auto& line : log_.Lines()) {
        if (line.level != LogLevel::Error) continue;
        EXPECT_NE(line.text.find(empty_.path()), std::string::npos) << line.text;
    }
    EXPECT_GE(log_.CountLevel(LogLevel::Error), 3);
    log_.Clear();
}

}  // namespace
