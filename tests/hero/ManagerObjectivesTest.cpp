// Kills into progress: the story level's kill target and its reward, free roam's waves.
#include <gtest/gtest.h>

#include "enemies/AIBehaviour.h"
#include "tests/hero/ManagerFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using hero_test::ManagerTest;

namespace {

// Logged once each time a task completes in a scene without a level controller, as these test
// scenes are, so counting it tells how often completion ran.
const char* kNoController = "GameManager.TaskComplete: no level controller on an object tagged GameController in this scene.";

class StoryTest : public ManagerTest {
protected:
    // Level 3 gives the numbers used below: a target of 15 kills and a reward of 3 * 100 = 300
    // coins.
    void Configure() override {
        SetMode(GameModes::Story);
        GameManager::Instance().CurrentLevel = 3;
        GameManager::Instance().Objectives = 4;
        Tov_SaveLoad::InitializeGame();
        // Changed in memory only; the save file still holds 0 coins, which the test that drops the
        // loaded progress relies on.
        SaveData::Instance->Coins = 50;
        // Set again after InitializeGame, so the level is 3 whatever that call did to it.
        GameManager::Instance().CurrentLevel = 3;
    }
    // Reads the save into a SaveData of its own, so the result shows what was written and not what
    // SaveData::Instance holds.
    int SavedCoins() const {
        SaveData read;
        EXPECT_TRUE(read.ReadFrom(ReadSave()));
        return read.Coins;
    }
    int TaskCompletes() const { return log_.Count(LogLevel::Error, kNoController); }
};

// The kills before the target move only the counter. The 15th pays 300 on top of the 50 coins,
// saves the 350 and takes the objectives from 4 to 3.
TEST_F(StoryTest, KillsCountUpToTheLevelTargetThenPayLevelTimesHundred) {
    EXPECT_EQ(m->Mode, 1);
    EXPECT_EQ(killText->text, "0 / 15");
    for (int k = 1; k <= 14; ++k) {
        Kill();
        EXPECT_EQ(killText->text, std::to_string(k) + " / 15");
    }
    // At 14 of 15 nothing has been paid, no objective is taken off and the reward text is still
    // empty.
    EXPECT_EQ(SaveData::Instance->Coins, 50);
    EXPECT_EQ(GameManager::Instance().Objectives, 4);
    EXPECT_EQ(coinsText->text, "");

    Kill();
    EXPECT_EQ(killText->text, "15 / 15");
    EXPECT_EQ(coinsText->text, "300");
    EXPECT_EQ(SaveData::Instance->Coins, 350);
    EXPECT_EQ(SavedCoins(), 350) << "saved at once";
    EXPECT_TRUE(SaveVerifies());
    EXPECT_EQ(GameManager::Instance().Objectives, 3) << "one objective done";
    EXPECT_EQ(TaskCompletes(), 1);
    EXPECT_EQ(EnemyCount(), 0) << "story levels spawn no waves";
}

// The target is a threshold and not a single hit. From 14, the three kills make 15, 16 and 17;
// each pays 300, so 50 becomes 950, and the objectives go from 4 to 1.
TEST_F(StoryTest, EveryKillAtOrBeyondTheTargetPaysAndCompletesAgain) {
    m->KillCount = 14;
    Kill();
    Kill();
    Kill();
    EXPECT_EQ(killText->text, "17 / 15");
    EXPECT_EQ(SaveData::Instance->Coins, 50 + 3 * 300);
    EXPECT_EQ(SavedCoins(), 950);
    EXPECT_EQ(GameManager::Instance().Objectives, 1);
    EXPECT_EQ(TaskCompletes(), 3);
    EXPECT_EQ(m->WaveCount, 0);
}

// The count belongs to the scene's Manager: the 10 kills reached here must not carry over into the
// scene loaded next.
TEST_F(StoryTest, TheCountStartsAtZeroWhenTheSceneStarts) {
    m->KillCount = 9;
    Kill();
    SceneManager::LoadNow("Again", [&](Scene& s) { Build(s); });
    // Gives the new scene a frame to start, since the counter text is written at start-up.
    Frames(1, kDt);
    EXPECT_EQ(m->KillCount, 0);
    EXPECT_EQ(killText->text, "0 / 15");
}

// Kill raises the count first and evaluates it afterwards. The evaluation fails at the text,
// before it reaches the reward, so the 15th kill is counted but the coins stay at 50.
TEST_F(StoryTest, AMissingTextStopsOnlyTheEvaluationNotTheCaller) {
    testing_support::ExpectErrorLine("MissingReference in Manager (Manager.LevelCompleteCondition): The reference to a engine::Text is missing or its object was destroyed");
    m->KillText = nullptr;
    m->KillCount = 14;
    Kill();
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_NE(log_.Lines().back().text.find("MissingReference in Manager (Manager.LevelCompleteCondition)"),
              std::string::npos);
    EXPECT_EQ(SaveData::Instance->Coins, 50);
    EXPECT_EQ(m->KillCount, 15) << "the caller's count stands";
}

TEST_F(StoryTest, ARewardBeforeTheProgressIsLoadedLoadsItFirst) {
    // Drops the loaded progress along with its unsaved 50 coins. The reward has to load the file
    // first, and 0 + 300 gives 300, not 350.
    SaveData::Instance.reset();
    m->KillCount = 14;
    Kill();
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->Coins, 300) << "the file's 0 coins plus the reward";
    EXPECT_EQ(SavedCoins(), 300);
    EXPECT_EQ(TaskCompletes(), 1);
}

// Level 9 has no kill target. The level condition is evaluated at start-up and again on a kill,
// and fails with a logged exception both times.
class LevelWithoutTargetTest : public StoryTest {
protected:
    void Configure() override {
        StoryTest::Configure();
        // Has to follow the base Configure, which sets the level to 3.
        GameManager::Instance().CurrentLevel = 9;
    }
};

TEST_F(LevelWithoutTargetTest, IsLoggedAndPaysNothing) {
    testing_support::ExpectErrorLinesStartingWith("Exception in Manager (Manager.");
    // The start-up errors are taken as a baseline, so the check after the kill looks only at what
    // that kill adds.
    const int before = log_.CountLevel(LogLevel::Error);
    EXPECT_GE(before, 1) << "the start-up counter already could not be set";
    Kill();
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), before + 1);
    EXPECT_EQ(SaveData::Instance->Coins, 50);
}

// --- Free roam ---

class FreeRoamTest : public ManagerTest {
protected:
    void Configure() override { SetMode(GameModes::FreeRoam); }
    // Goes by the count reached, not by a number of kills: KillTo(20) at 11 makes nine kills, and
    // a target already reached makes none. It ends only because Kill raises KillCount.
    void KillTo(int count) {
        while (m->KillCount < count) Kill();
    }
};

// Kill here adds to the count without removing an enemy, so the spawned ones pile up: 10 from the
// start and 10 for each wave, which makes 20, 30 and 40.
TEST_F(FreeRoamTest, EveryTenthKillSpawnsAnAnnouncedWaveOfTen) {
    EXPECT_EQ(m->Mode, 0);
    EXPECT_EQ(killText->text, "0 /999");
    EXPECT_EQ(EnemyCount(), 10) << "the spawner's own first wave, not announced";
    EXPECT_FALSE(wavePanel->activeSelf());

    KillTo(9);
    EXPECT_EQ(killText->text, "9 /999");
    EXPECT_EQ(m->WaveCount, 0);
    EXPECT_EQ(EnemyCount(), 10);

    for (int wave = 1; wave <= 3; ++wave) {
        SCOPED_TRACE(wave);
        KillTo(wave * 10);
        EXPECT_EQ(killText->text, std::to_string(wave * 10) + " /999");
        EXPECT_EQ(m->WaveCount, wave);
        EXPECT_TRUE(wavePanel->activeSelf());
        EXPECT_EQ(waveText->text, "Wave " + std::to_string(wave) + " Has Been Spwaned");
        EXPECT_EQ(EnemyCount(), 10 * (wave + 1));
        EXPECT_EQ(spawner->CountSpwaned, 10);
        Kill();  // the 11th, 21st, 31st only count
        EXPECT_EQ(m->WaveCount, wave);
        EXPECT_EQ(EnemyCount(), 10 * (wave + 1));
        // Outlasts the three-second announcement, so the next wave has to switch the panel on
        // again for the check to pass.
        Run(3.1f);
    }
    EXPECT_EQ(Manager::WaveAnnouncement(1), "Wave 1 Has Been Spwaned");
}

// The first wave's timer starts at 0 s and the second wave comes at 1 s. The panel is still up at
// 2.9 s and gone by 3.05 s, about two seconds after the second announcement.
TEST_F(FreeRoamTest, TheAnnouncementShowsForThreeSecondsFromItsOwnWave) {
    KillTo(10);
    Run(1.0f);
    KillTo(20);  // a second wave one second later
    EXPECT_EQ(waveText->text, "Wave 2 Has Been Spwaned");
    Run(1.9f);
    EXPECT_TRUE(wavePanel->activeSelf());
    Run(0.15f);
    EXPECT_FALSE(wavePanel->activeSelf()) << "the first timer hides it, second text and all";
    EXPECT_EQ(waveText->text, "Wave 2 Has Been Spwaned");
}

TEST_F(FreeRoamTest, WavesAreNumberedOnFromTheScenesWaveCount) {
    m->WaveCount = 4;
    KillTo(10);
    EXPECT_EQ(waveText->text, "Wave 5 Has Been Spwaned");
}

// The 999 is only text and caps nothing. Kill 1000 is a multiple of ten and brings a wave; kill
// 1001 only counts.
TEST_F(FreeRoamTest, TheCounterKeepsCountingPast999) {
    m->KillCount = 999;
    Kill();
    EXPECT_EQ(killText->text, "1000 /999");
    EXPECT_EQ(m->WaveCount, 1);
    Kill();
    EXPECT_EQ(killText->text, "1001 /999");
    EXPECT_EQ(m->WaveCount, 1);
}

// The wave is counted, its text set and the hide timer started in spite of the missing spawner, so
// the panel still closes. The failure does not block later waves either: 20 kills make it wave 2.
TEST_F(FreeRoamTest, WithoutASpawnerTheWaveIsLoggedAndItsPanelStillHides) {
    testing_support::ExpectErrorLine("MissingReference in Manager (Manager.LevelCompleteCondition): The reference to a game::SpwanerAi is missing or its object was destroyed");
    SceneObject::Destroy(spawner);
    Frames(1, kDt);
    KillTo(10);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(waveText->text, "Wave 1 Has Been Spwaned");
    Run(3.1f);
    EXPECT_FALSE(wavePanel->activeSelf());
    KillTo(20);
    EXPECT_EQ(m->WaveCount, 2);
}

// Fewer spawn points than a wave: the spawner places six, and killing them, at the game's frame
// rate, brings the next wave rather than leaving nothing to fight.
class ShortWaveTest : public FreeRoamTest {
protected:
    void Configure() override {
        FreeRoamTest::Configure();
        // A wave asks for 10 enemies, so four of them find no point.
        spawnPoints = 6;
        // A turret that only stands there: a real enemy brain that dies by its health.
        enemy = MakePrefab("Turret", [](Scene& s) {
            SceneObject* o = s.CreateObject("Turret");
            o->SetTag("Enemy");
            o->AddComponent<AIBehaviour>()._catogary = AIBehaviour::Catogary::Static;
            return o;
        });
    }
    // Filters by health, because an enemy that has died may still be found by its tag. The list is
    // a copy, so enemies spawned while a caller walks through it do not disturb the loop.
    std::vector<AIBehaviour*> Alive() {
        std::vector<AIBehaviour*> out;
        for (SceneObject* e : scene().FindObjectsWithTag("Enemy"))
            if (auto* ai = e->GetComponent<AIBehaviour>(); ai && ai->_health.isAlive) out.push_back(ai);
        return out;
    }
};

// Waves of six never line up with the every-tenth-kill rule, so clearing the wave has to count
// too. After 12 kills exactly two waves have been announced, although the count has also passed
// ten.
TEST_F(ShortWaveTest, KillingAShortWaveBringsTheNext) {
    ASSERT_EQ(Alive().size(), 6u) << "six points: a short wave of six";
    EXPECT_EQ(log_.Count(LogLevel::Warning, "Spwaner Manager ran out of free spawn points: placed 6 of 10 enemies"), 1);
    for (int wave = 1; wave <= 2; ++wave) {
        SCOPED_TRACE(wave);
        for (AIBehaviour* ai : Alive()) {
            // Far more damage than the turret has health, so one hit kills. The six frames after
            // it, a tenth of a second, let the death be counted before the next hit.
            ai->Damage(1000.0f);
            Frames(6, 1.0f / 60.0f);
        }
        EXPECT_EQ(m->KillCount, 6 * wave);
        EXPECT_EQ(m->WaveCount, wave) << "the last kill of the wave brought no new one";
        EXPECT_EQ(waveText->text, Manager::WaveAnnouncement(wave));
        EXPECT_EQ(Alive().size(), 6u);
    }
}

TEST_F(FreeRoamTest, KillsPayNoStoryReward) {
    // Free roam's Configure loads no progress, so the test does it here to have coins to compare.
    Tov_SaveLoad::InitializeGame();
    const int coins = SaveData::Instance->Coins;
    KillTo(20);
    EXPECT_EQ(SaveData::Instance->Coins, coins);
    EXPECT_EQ(coinsText->text, "");
    // No such error means that the waves at 10 and 20 kills did not complete a task.
    EXPECT_EQ(log_.Count(LogLevel::Error, kNoController), 0);
}

}  // namespace
