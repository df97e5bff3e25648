// Clips, poses, blends, cross-fades, layers and events of an animator with a skeleton.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Root → Arm → Hand, one metre apart along +Y.
std::shared_ptr<Skeleton> Chain() {
    auto s = std::make_shared<Skeleton>();
    int root = s->Add("Root", -1, {});
    int arm = s->Add("Arm", root, {0, 1, 0});
    s->Add("Hand", arm, {0, 1, 0});
    s->ComputeInverseBind();
    return s;
}

float AngleX(const Quat& q) {
    // The pitch of a rotation about X alone.
    return 2.0f * std::atan2(q.x, q.w) * kRad2Deg;
}

struct KeyCase {
    const char* name;
    KeyInterpolation interpolation;
    float time;
    float expectedX;      // position x of "Arm"
    float expectedPitch;  // degrees about X of "Arm"
};

class ClipSampling : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ClipSampling, GivesThePoseOfItsKeys) {
    const KeyCase& k = GetParam();
    AnimationClip clip;
    clip.AddPositionKeys("Arm", {0.0f, 1.0f, 2.0f}, {{0, 1, 0}, {2, 1, 0}, {2, 1, 0}}, k.interpolation);
    clip.AddRotationKeys("Arm", {0.0f, 2.0f}, {Quat::Identity(), Quat::Euler(90, 0, 0)}, k.interpolation);
    auto sk = Chain();
    Pose pose;
    pose.SetRest(*sk);
    clip.Sample(k.time, clip.Bind(*sk), pose);
    EXPECT_NEAR(pose.position[1].x, k.expectedX, 1e-4f);
    EXPECT_NEAR(AngleX(pose.rotation[1]), k.expectedPitch, 1e-3f);
    // Bones without channels keep their rest pose.
    EXPECT_EQ(pose.position[2], (Vec3{0, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Keys, ClipSampling,
                         ::testing::Values(KeyCase{"LinearStart", KeyInterpolation::Linear, 0.0f, 0.0f, 0.0f},
                                           KeyCase{"LinearQuarter", KeyInterpolation::Linear, 0.5f, 1.0f, 22.5f},
                                           KeyCase{"LinearAtKey", KeyInterpolation::Linear, 1.0f, 2.0f, 45.0f},
                                           KeyCase{"LinearEnd", KeyInterpolation::Linear, 2.0f, 2.0f, 90.0f},
                                           KeyCase{"PastTheEndHolds", KeyInterpolation::Linear, 5.0f, 2.0f, 90.0f},
                                           KeyCase{"BeforeTheStartHolds", KeyInterpolation::Linear, -1.0f, 0.0f, 0.0f},
                                           // A time gone bad (0/0 upstream) holds the start, not past the keys.
                                           KeyCase{"NotANumberHoldsTheStart", KeyInterpolation::Linear, std::nanf(""), 0.0f, 0.0f},
                                           KeyCase{"StepHoldsTheKey", KeyInterpolation::Step, 0.99f, 0.0f, 0.0f},
                                           KeyCase{"StepAtTheNextKey", KeyInterpolation::Step, 1.0f, 2.0f, 0.0f},
                                           KeyCase{"StepAtTheEnd", KeyInterpolation::Step, 2.0f, 2.0f, 90.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipSamplingCubic, FollowsItsTangentsAndPassesThroughItsKeys) {
    AnimationChannel c;
    c.bone = "Arm";
    c.path = ChannelPath::Position;
    c.interpolation = KeyInterpolation::CubicSpline;
    c.times = {0.0f, 1.0f};
    // in-tangent, value, out-tangent per key: a zero-slope ease from 0 to 1 along x.
    c.values = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    float v[3];
    AnimationClip::SampleChannel(c, 0.5f, v);
    EXPECT_NEAR(v[0], 0.5f, 1e-5f);
    AnimationClip::SampleChannel(c, 0.25f, v);
    EXPECT_NEAR(v[0], 0.15625f, 1e-5f);  // 3t² - 2t³: eased, not linear
    AnimationClip::SampleChannel(c, 1.0f, v);
    EXPECT_NEAR(v[0], 1.0f, 1e-6f);
}

TEST(ClipSamplingKeyHints, GiveTheSameValuesAsASearchWhereverTimeGoes) {
    // Keys unevenly spaced, one repeated time (a jump), rotations and positions.
    AnimationClip clip;
    const std::vector<float> times = {0.0f, 0.1f, 0.35f, 0.35f, 0.9f, 1.0f, 1.6f};
    std::vector<Quat> rotations;
    std::vector<Vec3> positions;
    for (size_t k = 0; k < times.size(); ++k) {
        rotations.push_back(Quat::Euler(17.0f * k, -31.0f * k, 5.0f * k));
        positions.push_back({0.1f * k, std::sin(static_cast<float>(k)), -0.3f * k});
    }
    clip.AddRotationKeys("Arm", times, rotations);
    clip.AddPositionKeys("Hand", times, positions, KeyInterpolation::Step);
    const std::shared_ptr<Skeleton> sk = Chain();
    const std::vector<int> binding = clip.Bind(*sk);
    // Forward in small steps, wrapping round as a loop does, backward, jumps, out of range, NaN.
    std::vector<float> run;
    for (float t = 0.0f; t < 3.3f; t += 1.0f / 60.0f) run.push_back(std::fmod(t, 1.6f));
    for (float t = 1.6f; t > -0.1f; t -= 0.07f) run.push_back(t);
    for (float t : {0.35f, 0.3499f, 0.3501f, 1.59f, 0.01f, 1.6f, 2.0f, -1.0f, 0.95f, std::nanf("")}) run.push_back(t);
    std::vector<uint32_t> hints;
    for (float t : run) {
        Pose searched, hinted;
        searched.SetRest(*sk);
        hinted.SetRest(*sk);
        clip.Sample(t, binding, searched);
        clip.Sample(t, binding, hinted, hints);
        for (int b = 0; b < sk->boneCount(); ++b) {
            const size_t i = static_cast<size_t>(b);
            EXPECT_EQ(std::memcmp(&searched.rotation[i], &hinted.rotation[i], sizeof(Quat)), 0) << "t=" << t;
            EXPECT_EQ(std::memcmp(&searched.position[i], &hinted.position[i], sizeof(Vec3)), 0) << "t=" << t;
        }
    }
    // A hint from another clip, or garbage, is only a place to start.
    for (uint32_t junk : {0u, 3u, 6u, 7u, 1000u, 0xffffffffu}) {
        std::vector<uint32_t> bad(clip.channels.size(), junk);
        Pose searched, hinted;
        searched.SetRest(*sk);
        hinted.SetRest(*sk);
        clip.Sample(0.5f, binding, searched);
        clip.Sample(0.5f, binding, hinted, bad);
        EXPECT_EQ(std::memcmp(&searched.rotation[1], &hinted.rotation[1], sizeof(Quat)), 0) << junk;
        EXPECT_EQ(bad[0], 4u) << junk;  // 0.35 <= 0.5 < 0.9
    }
}

// An animator whose base layer plays A (arm at pitch 0) and B (arm at pitch 90), with a blend
// state over "Mix" and an upper layer that holds the hand at 60 degrees.
class SkeletonTest : public EngineTest {
protected:
    static AnimationClipRef Hold(const char* name, const char* bone, float pitch, float length = 1.0f) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->AddRotationKeys(bone, {0.0f, length}, {Quat::Euler(pitch, 0, 0), Quat::Euler(pitch, 0, 0)});
        return c;
    }

    void SetUp() override {
        auto c = std::make_shared<AnimatorController>("Body");
        c->AddFloat("Mix").AddTrigger("Go").AddBool("Wave");
        AnimatorLayer& base = c->AddLayer("Base Layer");
        base.AddState("A", 1.0f).SetClip(Hold("A", "Arm", 0));
        base.AddState("B", 1.0f).SetClip(Hold("B", "Arm", 90));
        base.AddState("Blend", 1.0f).SetMotions1D("Mix", {{0.0f, Hold("A", "Arm", 0)}, {1.0f, Hold("B", "Arm", 90)}});
        base.AddState("A").AddTransition("B", 0.5f).When(ConditionMode::If, "Go");
        // Strides of 1 s and 0.5 s whose cycle follows the blend.
        AnimatorState& strides = base.AddState("Strides", 1.0f);
        strides.SetMotions1D("Mix", {{0.0f, Hold("Slow", "Arm", 0, 1.0f)}, {1.0f, Hold("Quick", "Arm", 90, 0.5f)}});
        strides.lengthFromMotions = true;
        // A stride of 1 m/s whose body something else moves.
        base.AddState("Paced", 1.0f).SetClip(Hold("Paced", "Arm", 45)).paceSpeed = 1.0f;
        AnimatorLayer& upper = c->AddLayer("Upper", 0.0f);
        upper.boneMask = {"Hand"};
        upper.AddState("Still", 1.0f);
        upper.AddState("Held", 1.0f).SetClip(Hold("Held", "Hand", 60));
        upper.AddState("Still").AddTransition("Held", 0.0f).When(ConditionMode::If, "Wave");
        MakeScene([&](Scene& s) {
            obj_ = s.CreateObject("Body");
            anim_ = &obj_->AddComponent<Animator>();
            anim_->controller = c;
            anim_->skeleton = Chain();
            anim_->cullingMode = AnimatorCullingMode::AlwaysAnimate;
        });
        Frames(1);
    }

    float Arm() { return AngleX(anim_->pose().rotation[1]); }
    float Hand() { return AngleX(anim_->pose().rotation[2]); }

    SceneObject* obj_ = nullptr;
    Animator* anim_ = nullptr;
};

TEST_F(SkeletonTest, ABlendOfClipsWeighsThemAsItsParameterSays) {
    anim_->Play("Blend");
    for (float mix : {0.0f, 0.25f, 0.5f, 1.0f}) {
        anim_->SetFloat("Mix", mix);
        Frames(1);
        // Rotations mix by normalised sums: within a few degrees of the straight share.
        EXPECT_NEAR(Arm(), 90.0f * mix, 3.0f) << mix;
    }
}

TEST_F(SkeletonTest, ABlendOfStridesCyclesAtItsClipsLengthsByWeight) {
    struct Case {
        float mix, cycle;
    };
    anim_->Play("Strides");
    Frames(1);
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.5f, 0.75f}, Case{1.0f, 0.5f}}) {
        anim_->SetFloat("Mix", c.mix);
        const float before = anim_->GetCurrentAnimatorStateInfo(0).normalizedTime;
        Frames(30);
        const AnimatorStateInfo info = anim_->GetCurrentAnimatorStateInfo(0);
        EXPECT_NEAR(info.normalizedTime - before, 0.5f / c.cycle, 1e-3f) << c.mix;
        EXPECT_NEAR(info.length, c.cycle, 1e-4f) << c.mix;
    }
    // The blend without it keeps its state's length whatever its clips.
    anim_->Play("Blend");
    Frames(1);
    anim_->SetFloat("Mix", 1.0f);
    const float before = anim_->GetCurrentAnimatorStateInfo(0).normalizedTime;
    Frames(30);
    EXPECT_NEAR(anim_->GetCurrentAnimatorStateInfo(0).normalizedTime - before, 0.5f, 1e-3f);
}

TEST_F(SkeletonTest, APacedStrideKeepsStepWithHowFastItsBodyIsMoved) {
    struct Case {
        float metresPerSecond, cyclesPerSecond;
    };
    anim_->Play("Paced");
    for (const Case c : {Case{2.0f, 2.0f}, Case{0.5f, 0.5f}, Case{0.0f, 0.25f}, Case{9.0f, 3.0f}}) {
        // Moved at 60 frames a second, as an agent moves it; a second to settle on the pace.
        auto move = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                obj_->transform().Translate(Vec3{0, 0, c.metresPerSecond / 60.0f}, Space::World);
                Frames(1);
            }
        };
        move(60);
        const float before = anim_->GetCurrentAnimatorStateInfo(0).normalizedTime;
        move(30);
        EXPECT_NEAR((anim_->GetCurrentAnimatorStateInfo(0).normalizedTime - before) * 2.0f, c.cyclesPerSecond,
                    0.02f * c.cyclesPerSecond + 1e-3f)
            << c.metresPerSecond << " m/s";
        EXPECT_NEAR(anim_->groundSpeed(), c.metresPerSecond, 0.02f * c.metresPerSecond + 1e-3f);
    }
}

TEST_F(SkeletonTest, ACrossFadeMovesThePoseByTheFadesShareAtTheGamesFrameRate) {
    anim_->SetTrigger("Go");
    Frames(1);  // the transition starts: fade 0
    ASSERT_TRUE(anim_->IsInTransition(0));
    // Over the half-second fade the arm turns in step with the fade's progress, frame by frame.
    for (int frame = 1; frame <= 30; ++frame) {
        Frames(1);
        const float share = std::min(frame / 60.0f / 0.5f, 1.0f);
        if (anim_->IsInTransition(0)) {
            EXPECT_NEAR(Arm(), 90.0f * share, 2.0f) << frame;
        }
    }
    EXPECT_FALSE(anim_->IsInTransition(0));
    EXPECT_NEAR(Arm(), 90.0f, 0.5f);
}

TEST_F(SkeletonTest, AnUpperLayerOverridesOnlyTheBonesOfItsMaskByItsWeight) {
    anim_->Play("B");
    anim_->SetBool("Wave", true);
    Frames(2);
    EXPECT_NEAR(Hand(), 0.0f, 0.5f) << "at weight 0 the layer shows nothing";
    anim_->SetLayerWeight(1, 0.5f);
    Frames(1);
    EXPECT_NEAR(Hand(), 30.0f, 0.5f);
    EXPECT_NEAR(Arm(), 90.0f, 0.5f) << "the arm is outside the mask";
    anim_->SetLayerWeight(1, 1.0f);
    Frames(1);
    EXPECT_NEAR(Hand(), 60.0f, 0.5f);
}

TEST_F(SkeletonTest, BoneMatricesPlaceTheChainAndTheIKGoalBendsItToTheTarget) {
    // A two-bone chain named as a humanoid's right arm.
    auto s = std::make_shared<Skeleton>();
    int root = s->Add("Root", -1, {});
    int upper = s->Add("UpperArm.R", root, {0, 2, 0});
    int lower = s->Add("LowerArm.R", upper, {0, -1, 0});
    s->Add("Hand.R", lower, {0, -1, 0});
    s->ComputeInverseBind();
    anim_->skeleton = s;
    obj_->transform().SetPosition({5, 0, 0});
    Frames(1);
    EXPECT_NEAR(anim_->BoneWorldMatrix(3).m[3][1], 0.0f, 1e-4f) << "the hand hangs at the feet";
    EXPECT_NEAR(anim_->BoneWorldMatrix(3).m[3][0], 5.0f, 1e-4f);
    const Vec3 target{5.0f, 2.0f, 1.5f};
    anim_->SetIKPosition(AvatarIKGoal::RightHand, target);
    anim_->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
    anim_->EvaluatePose();
    const Mat4 hand = anim_->BoneWorldMatrix(3);
    EXPECT_NEAR(Distance(PositionOfMatrix(hand), target), 0.0f, 1e-3f);
    // Bone lengths hold.
    EXPECT_NEAR(Distance(PositionOfMatrix(anim_->BoneWorldMatrix(2)), PositionOfMatrix(anim_->BoneWorldMatrix(1))), 1.0f, 1e-3f);
}

TEST_F(SkeletonTest, FollowersTakeTheBoneAndASimulatedBodyTakesTheBoneInstead) {
    testing_support::ExpectErrorLine("Animator on 'Body': bone 'Tail' does not exist.");
    anim_->Play("B");
    SceneObject* follower = scene().CreateObject("Follower");
    ASSERT_TRUE(anim_->BindBone("Hand", follower->transform()));
    Frames(1);
    // The arm is pitched 90 degrees: the hand one metre along the arm's new direction.
    EXPECT_NEAR(Distance(follower->transform().position(), PositionOfMatrix(anim_->BoneWorldMatrix(2))), 0.0f, 1e-4f);
    RigidBody& body = follower->AddComponent<RigidBody>();
    body.useGravity = false;
    follower->transform().SetPosition({7, 7, 7});
    Frames(1);
    anim_->BoneMatrices();
    EXPECT_NEAR(Distance(PositionOfMatrix(anim_->BoneWorldMatrix(2)), follower->transform().position()), 0.0f, 1e-3f);
    EXPECT_FALSE(anim_->BindBone("Tail", follower->transform()));
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    log_.Clear();
}

// A body without a controller (a car: only its steering wheel moves, by game code): the
// skeleton rests, and an overridden bone takes its transform's rotation whenever it is read.
TEST_F(SkeletonTest, WithoutAControllerTheSkeletonRestsAndOverriddenBonesTakeTheirTransforms) {
    SceneObject* body = scene().CreateObject("Car");
    Animator& a = body->AddComponent<Animator>();
    a.skeleton = Chain();
    SceneObject* wheel = scene().CreateObject("Wheel", &body->transform());
    ASSERT_TRUE(a.BindBone("Arm", wheel->transform(), BoneBindMode::Override));
    Frames(1);
    EXPECT_NEAR(AngleX(RotationOfMatrix(a.BoneMatrices()[1])), 0.0f, 1e-3f);
    EXPECT_NEAR(PositionOfMatrix(a.BoneMatrices()[2]).y, 2.0f, 1e-4f) << "the rest pose";
    for (float pitch : {30.0f, -45.0f}) {
        wheel->transform().SetLocalRotation(Quat::Euler(pitch, 0, 0));
        EXPECT_NEAR(AngleX(RotationOfMatrix(a.BoneMatrices()[1])), pitch, 1e-2f) << "read again, no frame between";
        EXPECT_NEAR(AngleX(RotationOfMatrix(a.BoneMatrices()[2])), pitch, 1e-2f) << "the child follows";
    }
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

// Receives the clip's events.
class Steps : public Component {
public:
    std::vector<float> at;
    void Step() { at.push_back(Time::time()); }
    GS_METHODS();
};
GS_DEFINE_METHODS(Steps, Component, GS_M(Steps, Step))

// Frames of 1/60 s over 50 Hz physics steps: one frame in six has no step.
TEST_F(SkeletonTest, ClipEventsFireOnceAtTheirFrameEveryLoopAtTheGamesRates) {
    auto c = std::make_shared<AnimatorController>("Walker");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    auto walk = std::make_shared<AnimationClip>(*Hold("Walk", "Arm", 0, 1.0f));
    walk->AddEvent(0.25f, "Step");
    walk->AddEvent(0.75f, "Step");
    // The state plays the one-second clip over 0.6 s: events land at 0.15 and 0.45 of each loop.
    base.AddState("Walk", 0.6f).SetClip(walk);
    auto once = std::make_shared<AnimationClip>(*Hold("Once", "Arm", 0, 1.0f));
    once->AddEvent(1.0f, "Step");  // at the very end
    base.AddState("Once", 0.5f, false).SetClip(once);
    Steps& steps = obj_->AddComponent<Steps>();
    anim_->controller = c;
    Frames(1);
    steps.at.clear();
    const float start = Time::time();
    Frames(360);  // six seconds: ten loops
    (void)start;
    ASSERT_EQ(steps.at.size(), 20u);
    // 0.15 and 0.45 of each 0.6 s loop: 0.3 s apart, each within the frame that passes it.
    for (size_t i = 1; i < steps.at.size(); ++i)
        EXPECT_NEAR(steps.at[i] - steps.at[i - 1], 0.3f, 1.0f / 60.0f + 1e-3f) << i;
    // A clip that plays once fires its last event at its end, once.
    anim_->Play("Once");
    steps.at.clear();
    Frames(60);
    EXPECT_EQ(steps.at.size(), 1u);
}

}  // namespace
