// The two-shape model: parts follow the animator's morph clips and hold their last shape.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/kits/MorphModel.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Puts an animator and a morph model on one root with two child parts. The tests set the
// controller's bools, let time run, and check that the blend, 0 in shape A and 1 in shape B, and
// the parts' transforms follow the playing clip.
class MorphModelTest : public EngineTest {
protected:
    MorphModel* model = nullptr;
    Animator* anim = nullptr;
    Transform* arm = nullptr;
    Transform* wheel = nullptr;

    void SetUp() override {
        MakeScene([&](Scene& s) {
            SceneObject* root = s.CreateObject("Model");
            arm = &s.CreateObject("Arm", &root->transform())->transform();
            wheel = &s.CreateObject("Wheel", &root->transform())->transform();
            anim = &root->AddComponent<Animator>();
            // The clip to B lasts 1 s and the one back to A 2 s; the times passed to RunFor below
            // are chosen against these lengths.
            anim->controller = MorphModel::MakeController("Morph", "Transform", "Robot", "ToCar", 1.0f, "ToRobot", 2.0f);
            model = &root->AddComponent<MorphModel>();
            model->toBState = "ToCar";
            model->toAState = "ToRobot";
            // Position, rotation and scale come as pairs, shape A then shape B, followed by the
            // span of the blend in which the part moves. The wheel's 0.5 to 1 keeps it at (0, 1,
            // 0) while the blend is near 0.25.
            model->parts = {
                {arm, {1, 2, 0}, {1, 0.5f, 1}, {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 0.0f, 1.0f},
                {wheel, {0, 1, 0}, {0, 0.3f, 1}, {}, {}, {1, 1, 1}, {1, 1, 1}, 0.5f, 1.0f},
            };
        });
        Frames(1);
    }
};

TEST_F(MorphModelTest, StartsInShapeAAndFollowsTheClips) {
    EXPECT_EQ(arm->localPosition(), (Vec3{1, 2, 0}));
    anim->SetBool("Transform", true);
    RunFor(0.25f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("ToCar"));
    EXPECT_GT(model->blend(), 0.15f);
    EXPECT_LT(model->blend(), 0.35f);
    EXPECT_EQ(wheel->localPosition(), (Vec3{0, 1, 0})) << "the wheel waits for the second half";
    // Clearing the bool partway does not turn the morph back: the clip plays on to its end and the
    // blend stays at 1.
    anim->SetBool("Transform", false);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(model->blend(), 1.0f);
    EXPECT_LT(Distance(arm->localPosition(), Vec3{1, 0.5f, 1}), 1e-5f);
    EXPECT_LT(Angle(arm->localRotation(), Quat::Euler(90, 0, 0)), 0.01f);
    EXPECT_LT(Distance(arm->localScale(), Vec3{0.5f, 0.5f, 0.5f}), 1e-5f);
    EXPECT_LT(Distance(wheel->localPosition(), Vec3{0, 0.3f, 1}), 1e-5f);

    // Held in shape B across a switch-off, then back to A over the other clip.
    anim->gameObject().SetActive(false);
    anim->gameObject().SetActive(true);
    Frames(1);
    EXPECT_FLOAT_EQ(model->blend(), 1.0f);
    // Over the 2 s clip, 1 s brings the blend halfway down to 0.5, and 2.2 s in total is past the
    // end, where it holds 0.
    anim->SetBool("Robot", true);
    RunFor(1.0f);
    EXPECT_NEAR(model->blend(), 0.5f, 0.05f);
    RunFor(1.2f);
    EXPECT_FLOAT_EQ(model->blend(), 0.0f);
    EXPECT_LT(Distance(arm->localPosition(), Vec3{1, 2, 0}), 1e-5f);
}

TEST_F(MorphModelTest, SpeedStretchesTheClip) {
    // At half speed, 1 s of running time covers 0.5 s of the 1 s clip, hence a blend near 0.5.
    anim->speed = 0.5f;
    anim->SetBool("Transform", true);
    RunFor(1.0f);
    EXPECT_NEAR(model->blend(), 0.5f, 0.05f);
    EXPECT_TRUE(MorphModel::MakeController("M", "a", "b", "B", 1, "A", 1)->Validate().empty());
}

}  // namespace
