// Falls of the hero in both forms, at the game's real rates: from any height, onto a street or a
// roof, the hero ends standing (or the car on its wheels) where it landed, and moves on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/CarForm.h"
#include "tests/hero/HeroFixture.h"

using namespace engine;
using namespace hero_test;

namespace {

constexpr float kRoofTop = 30.0f;
// The car's origin above the ground, on its springs at rest.
constexpr float kCarRest = 0.625f;
const float kHeights[] = {4.0f, 6.0f, 8.0f, 24.0f, 45.0f};

class FallTest : public HeroTest {
protected:
    // A 30 m building, roof at y 30, centred on the origin.
    static void Roof(Scene& s) { BoxAt(s, "Building", {0, kRoofTop * 0.5f, 0}, {24, kRoofTop, 24}); }
};

TEST_F(FallTest, TheRobotLandsFromAnyHeightOnStreetsAndRoofsAndWalksOn) {
    for (bool onRoof : {false, true})
        for (float h : kHeights) {
            SCOPED_TRACE(std::string(onRoof ? "roof" : "street") + ", " + std::to_string(h) + " m");
            const float ground = onRoof ? kRoofTop : 0.0f;
            Build({0, ground + h, 0}, 0.0f, onRoof ? Roof : nullptr, 0.0f);
            float fastest = 0.0f;
            SecondsWith(2.5f, [&] { fastest = std::max(fastest, -rb->velocity().y); });
            EXPECT_GT(fastest, std::sqrt(2.0f * 19.62f * h) * 0.8f) << "it did fall at twice gravity";
            EXPECT_TRUE(motor->m_IsGrounded);
            EXPECT_TRUE(InState("Grounded"));
            EXPECT_NEAR(Position().y, ground, 0.05f) << "standing on the surface";
            EXPECT_LT(std::fabs(rb->velocity().y), 0.1f);

            // Not frozen: it walks away.
            Stick(0.0f, 1.0f);
            const Vec3 at = Position();
            Seconds(1.0f);
            Stick(0.0f, 0.0f);
            EXPECT_GT(Position().z - at.z, 1.0f);
            EXPECT_NEAR(Position().y, ground, 0.05f);
        }
}

TEST_F(FallTest, TheCarLandsOnItsWheelsFromAnyHeightOnStreetsAndRoofs) {
    for (bool onRoof : {false, true})
        for (float h : kHeights) {
            SCOPED_TRACE(std::string(onRoof ? "roof" : "street") + ", " + std::to_string(h) + " m");
            const float ground = onRoof ? kRoofTop : 0.0f;
            SceneObject* car = nullptr;
            MakeScene([&](Scene& s) {
                BoxAt(s, "Street", {0, -0.5f, 0}, {200, 1, 200});
                if (onRoof) Roof(s);
                car = content::BuildCar(s, "Car", nullptr).root;
                car->transform().SetPosition({0, ground + h, 0});
            });
            RigidBody* body = car->GetComponent<RigidBody>();
            Seconds(std::sqrt(2.0f * h / 9.81f) + 2.0f);
            EXPECT_NEAR(car->transform().position().y, ground + kCarRest, 0.05f) << "on its wheels on the surface";
            EXPECT_GT(car->transform().up().y, 0.95f);
            EXPECT_LT(body->velocity().Magnitude(), 0.2f);

            // And drives on.
            auto* vehicle = car->GetComponent<Vehicle>();
            const Vec3 at = car->transform().position();
            vehicle->SetInput(1.0f, 0.0f);
            Seconds(1.5f);
            vehicle->SetInput(0.0f, 0.0f);
            EXPECT_GT(Distance(car->transform().position(), at), 3.0f);
        }
}

}  // namespace
