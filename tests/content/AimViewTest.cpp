// The aim view in the gameplay scene: over the hero's right shoulder, the hero's body keeps out
// of the left quarter of the screen, where thugs come at it from, and stays in view left of the
// crosshair.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "hero/Manager.h"
#include "hero/aimNshoot.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

// Half the width of the armour around a bone, a little more than the broadest robot's.
constexpr float kArmour = 0.25f;

class AimViewTest : public content_test::GamePlayTest {
protected:
    void TearDown() override {
        Screen::Reset();
        GamePlayTest::TearDown();
    }
    // The screen columns (pixels) the robot's body covers from the main camera: every bone's
    // centre widened by the armour around it, across the camera's view; and the hips' column.
    struct Columns {
        float lo, hi, hips;
    };
    Columns BodyColumns() {
        SceneObject* robot = Manager::Instance->PlayerRobot.Get();
        Animator& anim = *robot->GetComponent<Animator>();
        const Camera& cam = *Camera::main();
        const Vec3 right = cam.transform().right();
        float lo = std::numeric_limits<float>::max(), hi = -lo;
        const Vec3 hips = anim.BoneWorldMatrix(0).MultiplyPoint(Vec3::Zero());
        for (int b = 0; b < static_cast<int>(anim.skeleton->bones.size()); ++b) {
            const Vec3 p = anim.BoneWorldMatrix(b).MultiplyPoint(Vec3::Zero());
            for (float side : {-kArmour, kArmour}) {
                const Vec3 s = cam.WorldToScreenPoint(p + right * side);
                if (s.z <= 0) continue;
                lo = std::min(lo, s.x);
                hi = std::max(hi, s.x);
            }
        }
        return {lo, hi, cam.WorldToScreenPoint(hips).x};
    }
};

TEST_F(AimViewTest, TheAimingHeroStaysOutOfTheLeftQuarterLeftOfTheCrosshair) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{960, 540}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        NewProcess();
        Screen::SetSize(w, h);
        Start(2);
        RunFor(1.0f);
        input().Press("Zoom");
        RunFor(1.0f);
        ASSERT_TRUE(aimNshoot::Aiming());
        const Columns c = BodyColumns();
        EXPECT_GE(c.lo, 0.25f * static_cast<float>(w)) << "the body reaches into the left quarter";
        EXPECT_LT(c.hips, 0.5f * static_cast<float>(w) - 0.05f * static_cast<float>(w)) << "not over the right shoulder";
        EXPECT_GT(c.hi - c.lo, 0.08f * static_cast<float>(w)) << "the hero is out of view";
    }
}

}  // namespace
