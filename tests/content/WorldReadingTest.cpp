// What the world shows over a fight in the gameplay scene, at 60 frames a second: an enemy's bar
// over its head hides behind buildings, stays a bar right before the camera and never covers the
// HUD; an enemy's death is a short spray of sparks, not a cloud that fills the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "combat/HealthManager.h"
#include "enemies/BaseBehaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIPass.h"
#include "hero/Manager.h"
#include "presentation/HealthBarSight.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

const LayerMask kBuildings = game::contract::kSolidMask;

class WorldReadingTest : public content_test::GamePlayTest {
protected:
    // Free roam with the briefing closed, one brawler of the wave at hand.
    void SetUp() override {
        GamePlayTest::SetUp();
        Screen::SetSize(1280, 720);
        Start(1, GameModes::FreeRoam, 2);
        input().Press("Jump");
        RunFor(1.0f);
        for (BaseBehaviour* b : scene().FindObjectsOfType<BaseBehaviour>())
            if (!b->Boss) {
                thug = b;
                break;
            }
        ASSERT_TRUE(thug);
        bar = &thug->FG->transform().parent()->gameObject();
        thug->FG->color = {0.85f, 0.1f, 0.11f, 1.0f};  // its own, to tell its bar from the others'
    }
    void TearDown() override {
        Screen::Reset();
        GamePlayTest::TearDown();
    }
    const Camera& Cam() { return *Camera::main(); }
    // Stands the thug at `at` (its bar above it) and lets a few frames pass, the thug held still.
    void Place(const Vec3& at) {
        for (int f = 0; f < 12; ++f) {
            thug->transform().SetPosition(at);
            Frames(1);
        }
        bar->GetComponent<HealthBarSight>()->Look();
    }
    std::vector<UIQuad> Ui() {
        std::vector<UIQuad> quads;
        UIPass::Build(scene(), Screen::width(), Screen::height(), quads);
        return quads;
    }
    // Index in the UI of the first quad of this colour, or -1.
    static int Find(const std::vector<UIQuad>& ui, const Color& c) {
        for (size_t i = 0; i < ui.size(); ++i)
            if (ui[i].color == c) return static_cast<int>(i);
        return -1;
    }
    Color BarColor() { return thug->FG->color; }

    Ref<BaseBehaviour> thug;
    SceneObject* bar = nullptr;
};

TEST_F(WorldReadingTest, ABarBehindABuildingIsNotShownAndOneInTheOpenIs) {
    // Straight through the nearest building the camera sees, round it.
    const Vec3 eye = Cam().transform().position();
    std::optional<Vec3> behind, open;
    for (int k = 0; k < 36 && (!behind || !open); ++k) {
        const Vec3 dir = Quat::Euler(0, k * 10.0f, 0) * Vec3::Forward();
        RaycastHit hit;
        const bool blocked = Physics::Raycast(eye, dir, hit, 40.0f, kBuildings, QueryTriggerInteraction::Ignore);
        if (blocked && !behind && hit.distance > 4.0f) behind = Vec3{hit.point.x, 0, hit.point.z} + dir * 6.0f;
        if (!blocked && !open) open = Vec3{eye.x, 0, eye.z} + dir * 8.0f;
    }
    ASSERT_TRUE(behind && open);
    Place(*open);
    EXPECT_TRUE(bar->GetComponent<HealthBarSight>()->Visible());
    EXPECT_GE(Find(Ui(), BarColor()), 0) << "a bar in the open is not drawn";
    Place(*behind);
    EXPECT_FALSE(bar->GetComponent<HealthBarSight>()->Visible());
    EXPECT_EQ(Find(Ui(), BarColor()), -1) << "a bar shows through a building";
}

TEST_F(WorldReadingTest, ABarRightBeforeTheCameraStaysABarUnderTheHud) {
    const Transform& c = Cam().transform();
    const Vec3 ahead = Vec3{c.forward().x, 0, c.forward().z}.Normalized();
    // The thug 2 m before the lens (the street holds it down, so its bar stays below the camera;
    // nearer, the bar would be under the bottom of the screen, and one off the screen is not
    // drawn): unclamped, the bar would be about three times its widest.
    Place(Vec3{c.position().x, 0, c.position().z} + ahead * 2.0f);
    const std::vector<UIQuad> ui = Ui();
    const int at = Find(ui, BarColor());
    ASSERT_GE(at, 0);
    const float width = ui[static_cast<size_t>(at)].x1 - ui[static_cast<size_t>(at)].x0;
    EXPECT_LE(width, 120.0f * 1.6f + 1.0f) << "the bar fills the screen";
    // The hero's own health bar (the HUD) comes after every quad of the world.
    const Color heroBar = HealthManager::Instance->HealthBar->color;
    const int hud = Find(ui, heroBar);
    ASSERT_GE(hud, 0);
    EXPECT_GT(hud, at) << "the enemy's bar is drawn over the HUD";
}

TEST_F(WorldReadingTest, ADeathIsAShortSprayOfSparksNotACloud) {
    const Transform& c = Cam().transform();
    const Vec3 ahead = Vec3{c.forward().x, 0, c.forward().z}.Normalized();
    Place(Vec3{c.position().x, 0, c.position().z} + ahead * 3.0f);
    thug->RecieveDamage(thug->Health);
    float peak = 0.0f, lasted = 0.0f;
    int most = 0;
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        const ParticleSystem* p = thug->particle ? thug->particle->GetComponentInChildren<ParticleSystem>() : nullptr;
        if (!p || p->particleCount() == 0) continue;
        lasted += 1.0f / 60.0f;
        most = std::max(most, p->particleCount());
        // The share of the screen the sparks cover, each as the square it is drawn as.
        float cover = 0.0f;
        for (const auto& q : p->particles()) {
            const Vec3 s = Cam().WorldToScreenPoint(q.position);
            if (s.z <= 0.0f) continue;
            const float px = q.size * 720.0f / (2.0f * std::tan(Cam().fieldOfView * kDeg2Rad * 0.5f) * s.z);
            cover += px * px * p->ColorAt(q).a;
        }
        peak = std::max(peak, cover / (1280.0f * 720.0f));
    }
    EXPECT_GT(most, 0) << "no sparks at all";
    EXPECT_LT(peak, 0.03f) << "the death covers the view";
    EXPECT_LT(lasted, 0.7f) << "the burst lingers";
}

}  // namespace
