// The bot's view of the game: what a player sees, and nothing else. Enemies in front of the
// camera show what they are; those behind, only where they are (the minimap), and those beyond the
// minimap not at all; the dead are gone; the objective's beacon, the HUD's texts and buttons and
// the hero's own state are there. And the bot reads the game through this view alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "content/EnemyRoster.h"
#include "content/Hud.h"
#include "content/PlayerView.h"
#include "enemies/BaseBehaviour.h"
#include "engine/core/SceneObject.h"
#include "game_flow/SceneContract.h"
#include "game_flow/Tov_GameController.h"
#include "hero/Manager.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;
using content::PlayerView;
using content::SeenEnemy;

namespace {

class PlayerViewTest : public content_test::GamePlayTest {
protected:
    // A brawler `ahead` metres in front of the hero (behind it when negative), `side` to its right.
    SceneObject* Place(const char* kind, float ahead, float side = 0) {
        const Transform& hero = Manager::Instance->PlayerRobot->transform();
        const Vec3 at = hero.position() + Flat(hero.forward()) * ahead + Flat(hero.right()) * side;
        return scene().Instantiate(content::StoryTemplate(*content::FindEnemyKind(kind)), at, Quat::Identity());
    }
    static Vec3 Flat(Vec3 v) { return Vec3{v.x, 0, v.z}.Normalized(); }
    static const SeenEnemy* Find(const PlayerView& v, const SceneObject* e) {
        for (const SeenEnemy& s : v.enemies)
            if (s.id == ((static_cast<uint64_t>(e->HandleGeneration()) << 32) | e->HandleIndex())) return &s;
        return nullptr;
    }
};

TEST_F(PlayerViewTest, EnemiesShowWhatTheyAreOnScreenAndOnlyWhereTheyAreOnTheMinimap) {
    Start(1, GameModes::FreeRoam, 2);
    for (SceneObject* e : scene().FindObjectsWithTag(contract::kEnemyTag)) SceneObject::Destroy(e);
    Frames(1);
    SceneObject* ahead = Place("Gunner", 30);
    SceneObject* behind = Place("Boss", -40);
    SceneObject* far = Place("Brawler", -120);
    SceneObject* dead = Place("Brawler", 25, 4);
    Frames(2);
    dead->GetComponent<BaseBehaviour>()->isDead = true;

    const PlayerView v = PlayerView::Look();
    const SeenEnemy* a = Find(v, ahead);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->onScreen);
    EXPECT_EQ(a->look.weapon, content::EnemyLook::Weapon::Gun);
    EXPECT_FLOAT_EQ(a->look.reach, content::FindEnemyKind("Gunner")->look.reach);
    EXPECT_GT(a->height, 1.0f);
    EXPECT_FLOAT_EQ(a->healthBar, 1.0f);
    const SeenEnemy* b = Find(v, behind);
    ASSERT_NE(b, nullptr) << "on the minimap";
    EXPECT_FALSE(b->onScreen);
    EXPECT_FALSE(b->look.big) << "what it is cannot be told from a dot";
    EXPECT_LT(Distance(b->position, behind->transform().position()), 0.5f);
    EXPECT_EQ(Find(v, far), nullptr) << "beyond the minimap and out of view";
    EXPECT_EQ(Find(v, dead), nullptr);
    EXPECT_TRUE(v.InView(ahead->transform().position() + Vec3::Up()));
    EXPECT_FALSE(v.InView(behind->transform().position() + Vec3::Up()));
}

TEST_F(PlayerViewTest, TheHeroTheHudAndTheObjectivesBeaconAreThere) {
    Start(2);
    const PlayerView v = PlayerView::Look();
    EXPECT_EQ(v.scene, "GamePlay");
    EXPECT_EQ(v.hero.form, content::HeroView::Form::Robot);
    EXPECT_LT(Distance(v.hero.position, Manager::Instance->PlayerRobot->transform().position()), 1e-3f);
    EXPECT_TRUE(v.hero.hasGun);
    EXPECT_FALSE(v.hero.aiming);
    EXPECT_FLOAT_EQ(v.hero.health, 1.0f);
    EXPECT_EQ(v.Text("KillText"), "0 / 4");
    EXPECT_EQ(v.Text("ObjectiveText"), "Clear the avenue: 4 robots");
    EXPECT_NE(v.Button(content::hud::kPauseButton), nullptr);
    EXPECT_EQ(v.Button("ResumeButton"), nullptr) << "the pause menu is closed";
    ASSERT_EQ(v.beacons.size(), 1u) << "only the current objective's beacon is lit";
    EXPECT_EQ(v.beacons[0].kind, content::SeenBeacon::Kind::Fight);
    EXPECT_EQ(v.streetsX.size(), 8u);
    EXPECT_GE(v.coins, 0);
    EXPECT_EQ(v.unlockedLevel, 1);
    EXPECT_FALSE(v.Traffic().empty());
    std::set<std::string> names;
    for (const content::SeenButton& b : v.Buttons()) names.insert(b.name);
    EXPECT_TRUE(names.count(content::hud::kPauseButton));
}

// Everything the bot knows of the game comes through the view: it includes no game header but
// the view, the contract's names and the buttons' names.
TEST(AutoplaySource, ReadsTheGameThroughThePlayersViewAlone) {
    const std::set<std::string> allowed = {
        "app/Autoplay.h",           "content/PlayerView.h",       "content/Hud.h",
        "content/MenuScenes.h",     "game_flow/SceneContract.h",  "game_flow/Scenes.h",
        "engine/core/Math.h",       "engine/input/ScriptedInput.h", "engine/input/Input.h",
        "engine/storage/Json.h"};
    const std::regex include(R"re(#include\s+"([^"]+)")re");
    int seen = 0;
    for (const char* file : {"app/Autoplay.h", "app/Autoplay.cpp"}) {
        std::ifstream in(std::filesystem::path(GS_SOURCE_DIR) / file);
        ASSERT_TRUE(in) << file;
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            ++seen;
            EXPECT_TRUE(allowed.count(m[1].str())) << file << " includes " << m[1].str();
        }
    }
    EXPECT_GT(seen, 3);
}

}  // namespace
