// The hero among the city's buildings, at 60 frames a second: the follow camera while it walks
// up a walk-up wall (the hero, feet to head, in the middle of the view the whole climb, below the
// HUD's top rows, the wall it walks toward in view, nothing between it and the camera), and the
// web line, which hangs from a building.
#include <gtest/gtest.h>


#include "content/CityLayout.h"
#include "hero/HeroWebSwing.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "hero/Manager.h"
#include "hero/WallWalking.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

// The HUD's top rows (health, clock, kill count) at 720 rows.
constexpr float kHudTop = 0.18f * 720.0f;

class HeroInTheCityTest : public content_test::GamePlayTest {
protected:
    void TearDown() override {
        Screen::Reset();
        GamePlayTest::TearDown();
    }
};

TEST_F(HeroInTheCityTest, TheCameraKeepsTheClimbingHeroInSight) {
    Screen::SetSize(1280, 720);
    Start(2);
    input().Press("Jump");  // the briefing closed: the player has the hero
    RunFor(0.5f);
    const content::CityBuilding* wall = nullptr;
    for (const auto& b : content::CityLayout::Get().buildings())
        if (b.layer == 11) {
            wall = &b;
            break;
        }
    ASSERT_NE(wall, nullptr);
    SceneObject* hero = Manager::Instance->PlayerRobot.Get();
    // On the street 4 m out from its west face, facing it.
    const Vec3 start{wall->center.x - wall->size.x * 0.5f - 4.0f, 0.05f, wall->center.z};
    hero->transform().SetPositionAndRotation(start, Quat::LookRotation(Vec3::Right()));
    RunFor(1.0f);
    input().SetAxis("Joystick Move Y", 1.0f);
    int frames = 0, unseen = 0, hidden = 0;
    float highest = 0.0f;
    for (int f = 0; f < 60 * 12; ++f) {
        Frames(1);
        const Transform& h = hero->transform();
        // On the wall, past its first steps (the camera swings round from the street to it).
        if (h.up().y > 0.5f || h.position().y < 2.0f) continue;
        ++frames;
        highest = std::max(highest, h.position().y);
        const Camera& cam = *Camera::main();
        const Vec3 chest = h.position() + h.up() * 1.0f;
        // Its body in the middle band, and the wall it walks toward in view.
        bool framed = true;
        for (float along : {0.1f, 1.0f, 1.8f}) {  // feet, chest, head
            const Vec3 p = cam.WorldToScreenPoint(h.position() + h.up() * along);
            framed = framed && p.z > 0 && p.x > 0.1f * 1280 && p.x < 0.9f * 1280 && p.y > kHudTop && p.y < 0.9f * 720;
        }
        const Vec3 c = cam.WorldToScreenPoint(chest);
        framed = framed && c.y > 0.3f * 720 && c.y < 0.7f * 720;
        const Vec3 ahead = cam.WorldToScreenPoint(h.position() + h.forward() * 4.0f + h.up() * 0.5f);
        framed = framed && ahead.z > 0 && ahead.y > 0 && ahead.y < 720;
        unseen += !framed;
        const Vec3 eye = cam.transform().position();
        const Vec3 d = chest - eye;
        hidden += Physics::Raycast(eye, d.Normalized(), d.Magnitude() - 0.3f, LayerBit(0) | LayerBit(11) | LayerBit(15),
                                   QueryTriggerInteraction::Ignore);
    }
    ASSERT_GT(frames, 60) << "the hero never got onto the wall";
    EXPECT_GT(highest, 6.0f) << "the hero did not climb";
    EXPECT_EQ(unseen, 0) << "the hero left the middle of the view, or the way ahead left the screen";
    EXPECT_EQ(hidden, 0) << "the wall came between the camera and the hero";
}

}  // namespace

namespace {

// A web shot in a jump on a city street catches on a building beside it, not on the sky.
TEST_F(HeroInTheCityTest, AWebShotOnACityStreetHangsFromABuilding) {
    Start(2);
    input().Press("Jump");  // the briefing closed
    RunFor(0.5f);
    const content::CityBuilding* block = nullptr;
    for (const auto& b : content::CityLayout::Get().buildings())
        if (b.layer == 0 && b.size.y > 20.0f) {
            block = &b;
            break;
        }
    ASSERT_NE(block, nullptr);
    SceneObject* hero = Manager::Instance->PlayerRobot.Get();
    // On the pavement 4 m west of its west face, heading north along it.
    hero->transform().SetPositionAndRotation(
        {block->center.x - block->size.x * 0.5f - 4.0f, 0.05f, block->center.z - block->size.z * 0.5f},
        Quat::LookRotation(Vec3::Forward()));
    RunFor(1.0f);
    input().Press("Jump");
    for (int f = 0; f < 60 && hero->transform().position().y < 1.5f; ++f) Frames(1);
    ASSERT_GT(hero->transform().position().y, 1.0f) << "no jump";
    input().Hold("Swing");
    Frames(3);
    auto* swing = hero->GetComponent<game::HeroWebSwing>();
    ASSERT_TRUE(swing->swinging()) << "the web caught nothing beside a tall building";
    EXPECT_TRUE(Physics::CheckSphere(swing->anchor(), 0.05f, LayerBit(0) | LayerBit(11) | LayerBit(15),
                                     QueryTriggerInteraction::Ignore))
        << "the line ends in the sky";
    EXPECT_GT(swing->anchor().y, hero->transform().position().y + 4.0f);
    input().Hold("Swing", false);
}

}  // namespace
