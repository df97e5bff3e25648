// The robot picked in the selection is the robot played: it wears the colours the selection shows
// and its Speed, Handling and Acceleration change how it runs, turns and drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/CityLayout.h"
#include "content/Content.h"
#include "content/Hud.h"
#include "content/Roster.h"
#include "engine/core/Time.h"
#include "engine/kits/Vehicle.h"
#include "engine/assets/ModelAsset.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game_flow/Tov_PlayerSelection.h"
#include "hero/Manager.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

// Plays the game once per roster character and compares what comes out, both in looks and in
// figures. GameManager's CurrentPlayer carries the choice: it is set before Start, and the started
// level is then inspected through Manager::Instance. Play brings up a fresh level with the hero
// standing as a robot; Run, Turn and Drive then feed scripted input and read the result from the
// hero or its car. Each of the three releases its input before it returns, so the next measurement
// begins with no stick held.
class PlayedCharacterTest : public content_test::GamePlayTest {
protected:
    // The robot's body below `root`: its model and its paint.
    static SkinnedMeshRenderer* BodyOf(SceneObject& root) {
        // A missing body or paint is recorded as a failure but the pointer is still returned, so
        // callers check it for null before going on.
        SkinnedMeshRenderer* r = root.GetComponentInChildren<SkinnedMeshRenderer>(true);
        if (!r || !r->material) ADD_FAILURE() << root.name() << " has no painted body";
        return r;
    }
    // Plays `character` in story level 2 with the briefing dismissed.
    void Play(int character) {
        // The reset replaces the whole manager, including CurrentPlayer, so the character has to
        // be set after it and before Start.
        GameManager::Instance() = GameManager();
        GameManager::Instance().CurrentPlayer = character;
        Start(2, GameModes::Story, 2);
        input().PressKey(KeyCode::Return);  // the briefing's OK
        RunFor(5.5f);
        input().PressKey(KeyCode::Return);
        Frames(2);
    }
    SceneObject& Hero() { return *Manager::Instance->PlayerRobot; }
    // Metres run in `seconds` at full stick and sprint.
    float Run(float seconds) {
        // Straight-line distance over the ground between start and end, with height left out: a
        // move of 3 along x and 4 along z counts as 5, whatever the slope.
        const Vec3 from = Hero().transform().position();
        input().SetAxis("Joystick Move Y", 1.0f);
        input().Hold("Sprint");
        RunFor(seconds);
        input().ReleaseAll();
        const Vec3 d = Hero().transform().position() - from;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
    // Degrees turned in `seconds` standing, stick full right.
    float Turn(float seconds) {
        const float from = Hero().transform().eulerAngles().y;
        input().SetAxis("Joystick Move X", 1.0f);
        RunFor(seconds);
        input().ReleaseAll();
        // Adding 360 before the remainder keeps a right turn positive across north: from 350 to 40
        // degrees gives 50. It holds for less than one full turn; a small turn to the left would
        // read as nearly 360.
        return std::fmod(Hero().transform().eulerAngles().y - from + 360.0f, 360.0f);
    }
    // The car's speed after `seconds` of full throttle from standing, down a long street.
    float Drive(float seconds) {
        // Expects the hero in robot form, because T toggles between the two forms. The hero is set
        // at one end of the street facing the other, so every character drives the same course.
        const content::CityLayout& city = content::CityLayout::Get();
        const Vec3 from = city.Intersection(0, 0), to = city.Intersection(0, 6);
        Hero().transform().SetPositionAndRotation(from, Quat::LookRotation(to - from));
        Frames(2);
        input().PressKey(KeyCode::T);
        RunFor(4.0f);  // the transformation
        Vehicle* car = Manager::Instance->PlayerCar->GetComponent<Vehicle>();
        EXPECT_TRUE(Manager::Instance->PlayerCar->activeInHierarchy());
        input().SetAxis("Joystick Move Y", 1.0f);
        RunFor(seconds);
        input().ReleaseAll();
        // Read straight after the release with no frame run in between, so it is still the speed
        // reached under throttle.
        return car->speedKmh();
    }
};

TEST_F(PlayedCharacterTest, EachCharacterPlaysInTheColoursTheSelectionShows) {
    // Colours are copied and model addresses kept because the selection scene is replaced by the
    // level below. The addresses are only compared, to tell whether both scenes use the same model
    // asset.
    std::vector<Color> paint;
    std::vector<const ModelAsset*> model;
    {
        SceneManager::LoadNow(static_cast<int>(Scenes::PlayerSelection));
        Frames(1);
        Tov_PlayerSelection& sel = *scene().FindObjectOfType<Tov_PlayerSelection>();
        for (const PlayerAttributes& p : sel.Players) {
            SkinnedMeshRenderer* body = BodyOf(*p.PlayerObject);
            ASSERT_NE(body, nullptr);
            paint.push_back(body->material->color);
            model.push_back(body->model.get());
        }
    }
    // The loop below indexes both lists by roster position, so a player missing from the selection
    // must stop the test here.
    ASSERT_EQ(paint.size(), static_cast<size_t>(content::kRosterSize));
    for (int i = 0; i < content::kRosterSize; ++i) {
        SCOPED_TRACE(content::RosterAt(i).name);
        GameManager::Instance().CurrentPlayer = i;
        Start(2, GameModes::Story, 2);
        SkinnedMeshRenderer* body = BodyOf(Hero());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->material->color, paint[static_cast<size_t>(i)]);
        EXPECT_EQ(body->model.get(), model[static_cast<size_t>(i)]) << "the same robot";
        EXPECT_EQ(Manager::Instance->MeshRendereForPlayerCar->material->color, paint[static_cast<size_t>(i)])
            << "the car wears the robot's paint";
    }
}

// Phantom is the fastest and handiest of the roster, Bulldozer the slowest with the strongest pull.
TEST_F(PlayedCharacterTest, TheThreeFiguresChangeHowTheHeroRunsTurnsAndDrives) {
    struct Figures {
        float run, turn, pull, top;
    };
    auto measure = [&](int character) {
        Figures f{};
        Play(character);
        f.turn = Turn(0.5f);
        f.run = Run(2.0f);
        // A second fresh start puts the hero back in robot form and at rest, as Drive needs.
        Play(character);
        f.pull = Drive(1.0f);
        input().SetAxis("Joystick Move Y", 1.0f);
        // The car is already rolling from Drive, and 360 more frames at full throttle follow.
        // Keeping the maximum means that slowing down later in the street does not lower the
        // figure.
        for (int frame = 0; frame < 6 * 60; ++frame) {
            Frames(1);
            f.top = std::max(f.top, Manager::Instance->PlayerCar->GetComponent<Vehicle>()->speedKmh());
        }
        input().ReleaseAll();
        return f;
    };
    const int striker = 0, bulldozer = 1, phantom = 2;
    // The indices are positions in the roster; checking the names stops the test if the order
    // changes, before the wrong robots are compared.
    ASSERT_EQ(content::RosterAt(bulldozer).name, std::string("Bulldozer"));
    ASSERT_EQ(content::RosterAt(phantom).name, std::string("Phantom"));
    const Figures s = measure(striker), b = measure(bulldozer), p = measure(phantom);
    // Limits are relative to Striker, so they survive a change that scales all robots alike: if
    // Striker runs 10 m, Phantom must pass 11 m and Bulldozer stay under 9.2 m.
    EXPECT_GT(p.run, s.run * 1.1f) << "Speed: Phantom outruns Striker";
    EXPECT_LT(b.run, s.run * 0.92f) << "Speed: Bulldozer is slower";
    EXPECT_GT(p.turn, s.turn * 1.08f) << "Handling: Phantom turns faster";
    EXPECT_LT(b.turn, s.turn * 0.95f);
    EXPECT_GT(b.pull, s.pull * 1.1f) << "Acceleration: Bulldozer's car pulls away harder";
    EXPECT_GT(p.top, b.top) << "Speed: Phantom's car is faster down the street";
}

}  // namespace
