// The game's scenes as content: the build list, the menu chain, and the gameplay scene played
// headless through its level table, finish points and UI buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "content/CityLayout.h"
#include "content/Content.h"
#include "content/FinishPointTrigger.h"
#include "content/GamePlayScene.h"
#include "content/Levels.h"
#include "content/LossReasonText.h"
#include "enemies/AIBehaviour.h"
#include "content/MenuScenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/storage/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "presentation/GameTutorial.h"
#include "game_flow/Tov_GameController.h"
#include "tests/content/GamePlayFixture.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

// Drives the built gameplay scene for the tests below: it finds the hero by tag and buttons by
// path, and it can complete whichever objective is current. Tests reach an objective's end through
// ReachCurrentObjective, which picks one of three ways from the components on the finish point and
// hands fights to KillLevelEnemies.
class ContentTest : public content_test::GamePlayTest {
protected:
    SceneObject& Hero() { return *Ref<SceneObject>(scene().FindWithTag("Player")); }
    // A button by its path below a panel, e.g. ("LevelComplete", "NextButton").
    Button& ButtonOf(const Ref<SceneObject>& panel, const char* name) {
        // The path is resolved from the panel's own transform, so panels may reuse a button name.
        // A missing child becomes a null Ref here instead of a call through a null Transform.
        Transform* t = panel->transform().Find(name);
        return *Ref<Button>(t ? t->gameObject().GetComponent<Button>() : nullptr);
    }
    // Looks only below HUDCanvas, so a button of the same name in another canvas is not picked up.
    // Canvas and child are each checked before use.
    Button& HudButton(const char* name) {
        SceneObject* hud = scene().Find("HUDCanvas");
        Transform* t = hud ? hud->transform().Find(name) : nullptr;
        return *Ref<Button>(t ? t->gameObject().GetComponent<Button>() : nullptr);
    }
    // Walks the hero onto the current objective's finish point and lets it report.
    void ReachCurrentObjective(Tov_GameController& c) {
        // FinishCount is one-based and the table zero-based: at count 1 this reads Objectives[0].
        // It is read afresh on each call, so a caller can loop without passing an index, as long
        // as the previous objective really advanced the count.
        Level_Data& L = *c.PlayedLevel();
        SceneObject& point = *L.Objectives[static_cast<size_t>(c.FinishCount - 1)].FinishPoint;
        // A failed ASSERT returns from this helper only; the calling test carries on and fails at
        // its own checks.
        ASSERT_TRUE(point.activeInHierarchy());
        // The tutorial's objective is done by dismissing its messages in order, not by walking.
        if (GameTutorial* tutorial = point.GetComponentInChildren<GameTutorial>()) {
            // Messages are numbered from 1. Before each one the loop waits for nextMsg, for at
            // most 600 frames, so a tutorial that never becomes ready ends in a failed check
            // rather than a hang.
            for (int n = 1; n <= static_cast<int>(tutorial->Instruction.size()); ++n) {
                for (int guard = 0; guard < 600 && !tutorial->nextMsg; ++guard) Frames(1);
                tutorial->ShowInstruction(n);
            }
            // The last message also has its delay to run; the extra 0.1 s steps past it before the
            // caller reads the objective count.
            RunFor(GameTutorial::kNextMessageDelay + 0.1f);
            return;
        }
        // A kill objective is met as the level's enemies die: each takes a blow it cannot survive.
        if (!point.GetComponent<FinishPointTrigger>()) {
            // Whatever lacks a trigger at this point is taken for a fight, which is why the
            // tutorial has to be recognised first.
            KillLevelEnemies(c);
            return;
        }
        // The hero is put down one unit beside the point, not steered there, and one frame passes
        // so the trigger can see it.
        Hero().transform().SetPosition(point.transform().position() + Vec3(1, 0, 0));
        Frames(1);
    }
    // Strikes every child of the level's enemy group and expects exactly one objective to be
    // closed by it, however many enemies there are.
    void KillLevelEnemies(Tov_GameController& c) {
        Transform* enemies = c.PlayedLevel()->LevelObject->transform().Find(content::kLevelEnemiesName);
        ASSERT_NE(enemies, nullptr);
        Frames(1);  // placed when the level comes alive
        // The enemies are gathered before the first blow, because frames run between blows and a
        // death could change the list of children during the walk.
        std::vector<Ref<SceneObject>> alive;
        for (Transform* t : enemies->children()) alive.emplace_back(&t->gameObject());
        ASSERT_FALSE(alive.empty());
        // Read before the first blow, so an objective completed halfway through the loop is still
        // noticed.
        const int open = GameManager::Instance().Objectives;
        for (const Ref<SceneObject>& e : alive) {
            // Two routes deal the damage: a direct call for enemies with AIBehaviour, and the
            // ApplyDamage message sent to each enemy, including those already hit directly.
            if (auto* ranged = e->GetComponent<AIBehaviour>()) ranged->Damage(10000.0f);
            Component::SendMessage(*e, "ApplyDamage", 10000.0f);
            Frames(1);
        }
        // Some deaths count a moment after the blow.
        for (int guard = 0; guard < 600 && GameManager::Instance().Objectives == open; ++guard) Frames(1);
        EXPECT_EQ(GameManager::Instance().Objectives, open - 1) << "the kill target completes its objective";
    }
    // Warnings weigh as much as errors. The count covers what the log holds, so tests that clear
    // it first judge only what follows.
    int Problems() const { return log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning); }
};

// Other tests load scenes by casting the enum to an index, which works only while both orders
// agree.
TEST_F(ContentTest, BuildListHoldsTheFiveScenesInEnumOrder) {
    ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 5);
    for (Scenes s : {Scenes::SplashScreen, Scenes::MainMenu, Scenes::LevelSelection, Scenes::PlayerSelection,
                     Scenes::GamePlay})
        EXPECT_EQ(SceneManager::BuildIndexOf(SceneName(s)), static_cast<int>(s)) << SceneName(s);
}

TEST_F(ContentTest, SplashLoadsTheProgressOnceAndMovesOnToTheMainMenu) {
    SceneManager::LoadNow(0);
    Frames(1);
    EXPECT_TRUE(GameManager::Instance().Initialized);
    EXPECT_TRUE(Files::Exists(SavePath()));
    RunFor(content::kSplashSeconds + 0.1f);
    EXPECT_EQ(scene().name(), "MainMenu");
    // Counted after the main menu has opened, so a second creation there would raise it to 2.
    EXPECT_EQ(log_.Count(LogLevel::Info, "New Game Creation Successful --> " + SavePath()), 1);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(ContentTest, LaterScenesShareTheLoadedRecordAndDoNotReload) {
    SceneManager::LoadNow(static_cast<int>(Scenes::MainMenu));
    Frames(1);
    // Holding the shared pointer keeps the first record alive, so its address cannot be reused and
    // the equality below really means the same object.
    std::shared_ptr<SaveData> loaded = SaveData::Instance;
    ASSERT_TRUE(loaded);

    // Another process writes different, valid progress meanwhile.
    SaveData other(6, 1234, std::nullopt);
    // The hash is taken from the text before the field is set; the second ToText call then writes
    // the finished record.
    other.hashOfSaveData = Tov_SaveLoad::HashGenerator(other.ToText());
    WriteSave(other.ToText());

    // Cleared so that only a load made by the gameplay scene could produce the message checked
    // below. Coins tell the records apart too: 0 here, 1234 in the file.
    log_.Clear();
    Start(1);
    EXPECT_EQ(SaveData::Instance, loaded);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_FALSE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + SavePath()));
}

TEST_F(ContentTest, LevelTableCoversEveryPlayableLevel) {
    Start(1);
    Tov_GameController& c = Controller();
    EXPECT_EQ(c.PlayableLevels, content::StoryLevelCount());
    ASSERT_GE(static_cast<int>(c.Levels.size()), c.PlayableLevels);
    int timed = 0;
    for (const Level_Data& L : c.Levels) {
        EXPECT_FALSE(L.Objectives.empty());
        for (const Objectives_Info& o : L.Objectives) EXPECT_FALSE(o.Instruction.empty());
        EXPECT_TRUE(L.GiveReward);
        EXPECT_FALSE(L.RewardLevels.empty());
        if (L.isTimeBased) {
            ++timed;
            // Total seconds must exceed 15: 0 minutes 16 seconds passes, 0 minutes 15 seconds does
            // not.
            EXPECT_GT(L.Minutes * 60 + L.Seconds, 15) << "a timed level starts above the last-seconds warning";
        }
    }
    EXPECT_GE(timed, 2);
    EXPECT_GE(c.States.size(), 1u);
    EXPECT_EQ(c.allPlayers.size(), static_cast<size_t>(content::kRosterSize));
}

TEST_F(ContentTest, LevelPointsLieOnOpenStreetsOfTheCity) {
    // Built but not started, so every level's content is still there.
    SceneManager::LoadNow(static_cast<int>(Scenes::GamePlay));
    // Tests the ground plan only and ignores height. A building centred at x 10 and 8 wide spans 6
    // to 14: x 13 is 3 from the centre, under 4, so inside if z agrees; x 14 lies on the wall and
    // counts as open.
    auto insideABuilding = [](const Vec3& p) {
        for (const content::CityBuilding& b : content::CityLayout::Get().buildings())
            if (std::abs(p.x - b.center.x) < b.size.x * 0.5f && std::abs(p.z - b.center.z) < b.size.z * 0.5f)
                return true;
        return false;
    };
    // The city is taken as a square around the origin, its edge included.
    const float half = content::CityLayout::Get().halfExtent();
    auto check = [&](const Transform& t, const std::string& what) {
        const Vec3 p = t.position();
        EXPECT_FALSE(insideABuilding(p)) << what;
        EXPECT_LE(std::abs(p.x), half) << what;
        EXPECT_LE(std::abs(p.z), half) << what;
    };
    const Tov_GameController& c = Controller();
    for (size_t i = 0; i < c.Levels.size(); ++i) {
        const Level_Data& L = c.Levels[i];
        const std::string level = "level " + std::to_string(i + 1);
        check(*L.playerSpawnPoint, level + " spawn");
        for (const ItemSpawner& item : L.Items) check(*item.SpawnPoint, level + " item " + item.Item->name());
        for (const Objectives_Info& o : L.Objectives) check(o.FinishPoint->transform(), level + " " + o.Instruction);
    }
}

TEST_F(ContentTest, EveryStoryLevelAndFreeRoamRunsHeadlessWithoutErrors) {
    for (int level = 1; level <= content::StoryLevelCount(); ++level) {
        // Every level begins afresh with an empty log, so a problem is charged to the level that
        // caused it.
        NewProcess();
        log_.Clear();
        Start(level);
        RunFor(3.0f);
        Tov_GameController& c = Controller();
        EXPECT_EQ(Problems(), 0) << "level " << level;
        EXPECT_EQ(c.currentLevel, level);
        EXPECT_EQ(c.FinishCount, 1);
        EXPECT_EQ(c.Game_Elements.InstructionText->text, c.Levels[static_cast<size_t>(level - 1)].Objectives[0].Instruction);
        EXPECT_EQ(c.Game_Elements.Timer->activeSelf(), c.PlayedLevel()->isTimeBased) << "level " << level;
        EXPECT_FALSE(GameManager::Instance().GameStatus);
        // The hero starts at the level's spawn point, away from the first finish point.
        EXPECT_LT(Distance(Hero().transform().position(), c.PlayedLevel()->playerSpawnPoint->position()), 0.01f);
        // Starting inside the finish radius would let the first objective complete without a step.
        EXPECT_GT(Distance(Hero().transform().position(),
                           c.PlayedLevel()->Objectives[0].FinishPoint->transform().position()),
                  content::kFinishRadius);
        // The background music plays until the level ends.
        EXPECT_GE(audio().CountPlayed("CityTheme"), 1);
    }
    NewProcess();
    log_.Clear();
    Start(1, GameModes::FreeRoam);
    RunFor(3.0f);
    EXPECT_EQ(Problems(), 0);
    EXPECT_EQ(scene().Find("Levels"), nullptr);
    EXPECT_FALSE(Controller().Game_Elements.Timer->activeSelf());
}

TEST_F(ContentTest, WalkingToEachFinishPointWinsAndNextLevelStartsTheFollowingOne) {
    Tov_SaveLoad::InitializeGame();
    Start(1);
    Tov_GameController& c = Controller();
    const size_t objectives = c.PlayedLevel()->Objectives.size();
    for (size_t i = 0; i < objectives; ++i) {
        // The count falls by one per pass: with three objectives it reads 3, 2, 1, and 0 after the
        // loop.
        EXPECT_EQ(GameManager::Instance().Objectives, static_cast<int>(objectives - i));
        ReachCurrentObjective(c);
    }
    EXPECT_EQ(GameManager::Instance().Objectives, 0);
    EXPECT_EQ(audio().CountPlayed("LevelComplete"), 1);
    EXPECT_EQ(SaveData::Instance->Level, 2) << "winning the highest level unlocks the next";
    RunFor(c.GameWinDelay + 0.1f);
    ASSERT_TRUE(c.Game_Elements.LevelComplete->activeInHierarchy());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Reward # 0-> 100 Coins"));

    ASSERT_TRUE(ButtonOf(c.Game_Elements.LevelComplete, "NextButton").Click());
    Frames(1);
    // The controller is fetched again because c refers to the one in the scene just left.
    EXPECT_EQ(Controller().currentLevel, 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(ContentTest, ReportingAFinishPointTwiceCountsOnce) {
    Start(3);
    Tov_GameController& c = Controller();
    ReachCurrentObjective(c);  // the fight comes first
    SceneObject& first = *c.PlayedLevel()->Objectives[1].FinishPoint;
    FinishPointTrigger* trigger = first.GetComponent<FinishPointTrigger>();
    ASSERT_NE(trigger, nullptr);
    Hero().transform().SetPosition(first.transform().position());
    Frames(1);
    EXPECT_TRUE(trigger->reported());
    first.SetActive(true);  // even shown again, it does not report a second time
    Frames(3);
    // Two objectives are done, the fight and this point; a repeated report would make it three and
    // leave one fewer open.
    EXPECT_EQ(GameManager::Instance().Objectives, static_cast<int>(c.PlayedLevel()->Objectives.size()) - 2);
}

TEST_F(ContentTest, TimedLevelRunsOutAndShowsTheReason) {
    Start(2);
    input().Press("Jump");  // the player takes over from the briefing: the clock runs
    Frames(1);
    Tov_GameController& c = Controller();
    ASSERT_TRUE(c.PlayedLevel()->isTimeBased);
    const float limit = static_cast<float>(c.PlayedLevel()->Minutes * 60 + c.PlayedLevel()->Seconds);
    // Leaves about 14.5 s on the clock, just inside the last 15: a limit of 120 s would run for
    // 105.5.
    RunFor(limit - 14.5f, 0.1f);
    EXPECT_EQ(c.Game_Elements.Timer_txt->color, Color::Red());
    EXPECT_TRUE(c.SFX_Elements.CountDown->activeSelf());
    // The 15 s use up the remaining 14.5 with half a second to spare, and the delay then brings up
    // the panel.
    RunFor(15.0f + c.GameLooseDelay, 0.1f);
    EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
    EXPECT_TRUE(c.Game_Elements.LevelFailed->activeInHierarchy());
    EXPECT_TRUE(c.Game_Elements.ReasonObject->activeInHierarchy());
    EXPECT_EQ(c.Game_Elements.GameOverText->text, content::kTimeUpReason);
    EXPECT_EQ(audio().CountPlayed("LevelFailed"), 1);
    EXPECT_EQ(Problems(), 0);

    ASSERT_TRUE(ButtonOf(c.Game_Elements.LevelFailed, "MenuButton").Click());
    Frames(1);
    EXPECT_EQ(scene().name(), "MainMenu");
}

TEST_F(ContentTest, PauseButtonOpensThePauseMenuAndResumeClosesIt) {
    Start(2);
    Tov_GameController& c = Controller();
    ASSERT_TRUE(HudButton("PauseButton").Click());
    EXPECT_TRUE(c.Game_Elements.PauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    // Taken after the pause, so any tick during the next three seconds would show as a different
    // text.
    const std::string shown = c.Game_Elements.Timer_txt->text;
    RunFor(3.0f);
    EXPECT_EQ(c.Game_Elements.Timer_txt->text, shown) << "the countdown stands still while paused";

    ASSERT_TRUE(ButtonOf(c.Game_Elements.PauseMenu, "HelpButton").Click());
    EXPECT_TRUE(c.Game_Elements.HelpScreen->activeSelf());
    ASSERT_TRUE(ButtonOf(c.Game_Elements.HelpScreen, "CloseButton").Click());
    EXPECT_FALSE(c.Game_Elements.HelpScreen->activeSelf());

    ASSERT_TRUE(ButtonOf(c.Game_Elements.PauseMenu, "ResumeButton").Click());
    EXPECT_FALSE(c.Game_Elements.PauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(Problems(), 0);
}

TEST_F(ContentTest, PanelsFitTheReferenceScreen) {
    Start(1);
    const Rect screen{0, 0, Canvas::kDefaultWidth, Canvas::kDefaultHeight};
    for (UIRect* r : scene().FindObjectsOfType<UIRect>(true)) {
        Rect box = r->CanvasRect();
        // Half a unit of slack absorbs rounding at each edge: a left edge at -0.5 passes, one at
        // -0.6 fails.
        EXPECT_GE(box.x, screen.x - 0.5f) << r->name();
        EXPECT_GE(box.y, screen.y - 0.5f) << r->name();
        EXPECT_LE(box.x + box.width, screen.width + 0.5f) << r->name();
        EXPECT_LE(box.y + box.height, screen.height + 0.5f) << r->name();
    }
}

}  // namespace
