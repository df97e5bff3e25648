// The story levels as data and in the gameplay scene: distinct tasks, kill targets that match
// what a level places, enemies that appear with their kill objective, free roam's own content.
#include <gtest/gtest.h>

#include <set>

#include "content/Content.h"
#include "content/FinishPointTrigger.h"
#include "content/GamePlayScene.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"
#include "combat/EnemyCarHealth.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapItem.h"
#include "engine/ui/UIRect.h"
#include "game_flow/Tov_GameController.h"
#include "hero/Manager.h"
#include "presentation/AutoType.h"
#include "presentation/GameTutorial.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;
using content::LevelObjective;
using content::LevelPlan;

namespace {

// Checks the story levels first as plain tables and then as the gameplay scene builds them. The
// table tests need no scene and hold the levels, kill targets and briefings together by index. The
// fixture's tests start real levels and compare the enemies placed, the briefing to be typed and
// the beacon shown with those tables, so a change to a level's data is followed through to play.
TEST(LevelTable, SixLevelsWithDistinctTasksAndMatchingKillTargets) {
    const auto& levels = content::StoryLevels();
    ASSERT_EQ(levels.size(), static_cast<size_t>(content::StoryLevelCount()));
    EXPECT_EQ(content::StoryKillTargets().size(), levels.size());
    EXPECT_EQ(content::StoryBriefings().size(), levels.size());
    // These flags are gathered over the whole table: the levels together must offer each kind of
    // task, and no single level has to offer them all.
    bool timedWithTiers = false, car = false, ram = false, boss = false, chain = false;
    std::set<std::string> briefings;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelPlan& L = levels[i];
        SCOPED_TRACE("level " + std::to_string(i + 1));
        briefings.insert(L.briefing);
        // One kill objective, before every finish point: the target completes whatever is current.
        ASSERT_FALSE(L.objectives.empty());
        EXPECT_EQ(L.objectives.front().kind, LevelObjective::Kind::Kills);
        int kills = 0, reach = 0;
        // An objective that is not a kill objective counts as a place to reach, so the two
        // counters together give the number of objectives.
        for (const LevelObjective& o : L.objectives) {
            (o.kind == LevelObjective::Kind::Kills ? kills : reach) += 1;
            EXPECT_FALSE(o.instruction.empty());
        }
        EXPECT_EQ(kills, 1);
        EXPECT_GE(reach, 1);
        // The target is the enemies placed, plus the cars of a ram level.
        const bool rams = L.enemies.empty();
        // A level that places no enemies is taken for a ram level and must ask for 3; one that
        // places 8 enemies must ask for 8.
        EXPECT_EQ(L.killTarget, rams ? 3 : static_cast<int>(L.enemies.size()));
        EXPECT_EQ(content::StoryKillTargets()[i], L.killTarget);
        if (rams) {
            EXPECT_TRUE(L.needsCar) << "rams need the car";
        }
        if (L.timed) {
            EXPECT_GT(L.minutes * 60 + L.seconds, 15);
            if (L.tiers.size() >= 2) timedWithTiers = true;
        }
        // Ram levels are left out here, so one ram level cannot satisfy both the car flag and the
        // ram flag.
        car |= L.needsCar && !rams;
        ram |= rams;
        chain |= reach >= 3;
        for (const content::LevelEnemy& e : L.enemies) boss |= e.kind == "Boss";
    }
    // The set drops repeated texts, so the sizes agree only when no two briefings are equal.
    EXPECT_EQ(briefings.size(), levels.size()) << "every level is briefed in its own words";
    EXPECT_TRUE(timedWithTiers && car && ram && boss && chain);
}

TEST(LevelTable, FreeRoamsArenaHoldsAWaveOnDistinctStreetCrossings) {
    const auto arena = content::FreeRoamArena();
    EXPECT_GE(arena.size(), 10u) << "a wave needs ten free points";
    std::set<std::pair<float, float>> points;
    for (const content::EnemySpawnPlacement& p : arena) {
        // Height is left out of the key, so two points that differ only in y count as the same
        // crossing.
        points.insert({p.position.x, p.position.z});
        EXPECT_GE(p.route.size(), 4u);
    }
    EXPECT_EQ(points.size(), arena.size());
}

class LevelsTest : public content_test::GamePlayTest {
protected:
    // Minus 1 means the level has no enemies holder at all, which the tests keep apart from 0, a
    // holder that is there but empty.
    int LevelEnemies() {
        Transform* enemies = Controller().PlayedLevel()->LevelObject->transform().Find(content::kLevelEnemiesName);
        return enemies ? static_cast<int>(enemies->children().size()) : -1;
    }
};

TEST_F(LevelsTest, EnemiesAppearWithTheirKillObjectiveNotDuringTheTutorial) {
    Start(1);
    Tov_GameController& c = Controller();
    RunFor(1.0f);
    EXPECT_EQ(LevelEnemies(), 0) << "nothing to fight during the tutorial";
    GameTutorial* tutorial = scene().FindObjectOfType<GameTutorial>();
    ASSERT_NE(tutorial, nullptr);
    for (int n = 1; n <= static_cast<int>(tutorial->Instruction.size()); ++n) {
        // Waits until the tutorial is ready for its next message. The guard of 600 frames ends the
        // wait if that never comes, so the test cannot hang.
        for (int guard = 0; guard < 600 && !tutorial->nextMsg; ++guard) Frames(1);
        tutorial->ShowInstruction(n);
    }
    // Runs a little past the delay, so that a step due exactly at its end has been taken before
    // FinishCount is read.
    RunFor(GameTutorial::kNextMessageDelay + 0.1f);
    ASSERT_EQ(c.FinishCount, 2);
    Frames(1);
    EXPECT_EQ(LevelEnemies(), content::StoryLevels()[0].killTarget);
    EXPECT_EQ(Manager::Instance->LevelKillsCount, content::StoryKillTargets());
}

TEST_F(LevelsTest, StoryLevelsPlaceTheirOwnEnemiesAndBriefingsFreeRoamKeepsItsCars) {
    // Starts at level 2 because level 1 opens with the tutorial, when its enemies are not there
    // yet.
    for (int level = 2; level <= content::StoryLevelCount(); ++level) {
        NewProcess();
        Start(level);
        Frames(1);
        const LevelPlan& plan = content::StoryLevels()[static_cast<size_t>(level - 1)];
        EXPECT_EQ(LevelEnemies(), static_cast<int>(plan.enemies.size())) << "level " << level;
        AutoType* typer = scene().FindObjectOfType<AutoType>(true);
        ASSERT_NE(typer, nullptr);
        EXPECT_EQ(typer->message, plan.briefing);
        // Enemy cars would count kills outside the level's own enemies.
        for (EnemyCarHealth* car : scene().FindObjectsOfType<EnemyCarHealth>(true))
            EXPECT_FALSE(car->gameObject().activeInHierarchy()) << "level " << level;
    }
    NewProcess();
    Start(1, GameModes::FreeRoam);
    Frames(1);
    EXPECT_FALSE(scene().FindObjectsOfType<EnemyCarHealth>().empty()) << "free roam has its enemy cars";
    EXPECT_EQ(scene().Find(content::kLevelsName), nullptr);
}

TEST_F(LevelsTest, OnlyTheCurrentBeaconShowsOnTheMinimapOnItsRimWhenFar) {
    // Level 2: the fight beside the start, then three crossings in turn, the last two blocks away.
    Start(2);
    Minimap* map = scene().FindObjectOfType<Minimap>(true);
    ASSERT_NE(map, nullptr);
    // The minimap may still be hidden when the level starts, so it gets up to 60 * 20 = 1200
    // frames to appear.
    for (int guard = 0; guard < 60 * 20 && !map->gameObject().activeInHierarchy(); ++guard) Frames(1);
    ASSERT_TRUE(map->gameObject().activeInHierarchy()) << "the HUD shows its minimap";
    Tov_GameController& c = Controller();
    const auto& objectives = c.PlayedLevel()->Objectives;
    ASSERT_GE(objectives.size(), 3u);
    auto mark = [&](size_t i) -> MinimapItem* {
        SceneObject* point = objectives[i].FinishPoint.Get();
        return point ? point->GetComponent<MinimapItem>() : nullptr;
    };
    // A hidden icon counts as no icon, so nullptr means that nothing is drawn for the objective.
    auto icon = [&](size_t i) -> SceneObject* {
        MinimapItem* m = mark(i);
        SceneObject* o = m ? map->IconOf(*m) : nullptr;
        return o && o->activeInHierarchy() ? o : nullptr;
    };
    // The rim is a circle inside the map, so the shorter half side is its radius: half sizes of 90
    // and 70 give 70.
    const float rim = std::min(map->HalfSize().x, map->HalfSize().y);
    int pinned = 0;
    for (size_t i = 0; i < objectives.size(); ++i) {
        SCOPED_TRACE("objective " + std::to_string(i + 1));
        // Jumps to objective i instead of playing up to it. The count has to be set before
        // ActivateFinishPoint is called.
        c.FinishCount = static_cast<int32_t>(i);  // the objectives before it are done
        c.ActivateFinishPoint();
        Frames(1);
        ASSERT_NE(mark(i), nullptr) << "every beacon has its mark on the minimap";
        SceneObject* shown = icon(i);
        ASSERT_NE(shown, nullptr) << "the current beacon is on the minimap";
        for (size_t j = 0; j < objectives.size(); ++j) {
            if (j != i) {
                EXPECT_EQ(icon(j), nullptr) << "objective " << j + 1 << " is not current";
            }
        }
        // This is where the beacon's world position falls on the map before any pinning; the next
        // value is where its icon really sits.
        const Vec2 where = map->MapOffset(objectives[i].FinishPoint->transform().position());
        const Vec2 drawn = shown->GetComponent<UIRect>()->anchoredPosition;
        if (map->OnMap(where)) {
            EXPECT_NEAR((drawn - where).Length(), 0.0f, 1e-3f);
        } else {
            ++pinned;
            // A pinned icon sits half its size inside the rim: a rim of 70 and a size of 20 put
            // its centre 60 from the middle.
            EXPECT_NEAR(drawn.Length(), rim - mark(i)->size * 0.5f, 0.01f) << "on the rim";
            // The dot product over both lengths is the cosine of the angle between the offsets.
            // For (3, 4) and (30, 40) it is 250 / (5 * 50) = 1, and a value above 0.9999 keeps the
            // angle below one degree.
            const float cosine = (drawn.x * where.x + drawn.y * where.y) / (drawn.Length() * where.Length());
            EXPECT_GT(cosine, 0.9999f) << "in the beacon's direction";
        }
    }
    // If every beacon were within reach, the rim branch would never run and the test would pass
    // without checking it.
    EXPECT_GT(pinned, 0) << "a beacon beyond the map's reach was checked";
}

}  // namespace
