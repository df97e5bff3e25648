// The level controller: start sequence, objectives, countdown, win and loss, rewards, the end
// sequence and the result panel's scene changes.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_flow/TovDemo.h"
#include "game_flow/Tov_GameController.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

// What one level of the test table holds.
struct LevelPlan {
    // Zero builds a level with an empty objective list, which the configuration-error test relies
    // on.
    int objectives = 1;
    bool timed = false;
    // The first tick runs with the start, so the shown time begins one second lower: 0 minutes and
    // 20 seconds first appear as 00:19.
    int minutes = 0, seconds = 0;
    bool giveReward = false;
    std::vector<Reward_Data> tiers{};
    // When false, null finish objects are stored, but the objectives themselves still exist and
    // must still be completed.
    bool finishPoints = true;
    // When false, the objective text is empty, which the controller answers with a warning per
    // objective.
    bool instructions = true;
};

// The smallest gameplay scene the controller needs, with handles to its pieces.
struct Stage {
    // The raw pointers in this struct belong to the scene that Build last made. A scene load
    // replaces them, so a test that wants to watch an object across a load must take a Ref first.
    Tov_GameController* c = nullptr;
    SceneObject* hero = nullptr;
    SceneObject* countDown = nullptr;
    SceneObject* music = nullptr;
    SceneObject* sfx = nullptr;
    Ref<SceneObject> levels;  // handles: these may be destroyed by the start sequence
    // Index 0 is level 1. A handle turns false once its object is destroyed, which is how the
    // tests tell a removed level from a hidden one.
    std::vector<Ref<SceneObject>> levelRoots;
    std::vector<SceneObject*> items;
    // Indexed by level, then by objective, both from 0. Entries are null for a plan without finish
    // points.
    std::vector<std::vector<SceneObject*>> finish;  // per level
};

// The first argument is the name that the tests later pass to CountPlayed, so the two must stay
// equal.
const AudioClipRef kWin = clips::Tone("Win", 660, 0.3f);
const AudioClipRef kLose = clips::Tone("Lose", 110, 0.3f);
const AudioClipRef kTick = clips::Tone("Tick", 880, 0.1f);

// Tests fill in `table` first and then call Play, because the scene is built from the table during
// the load. Changing the table afterwards affects nothing until the next load.
class LevelControllerTest : public GameFlowTest {
protected:
    std::vector<LevelPlan> table{LevelPlan{}};
    int playable = -1;  // -1: as many as the table
    bool panelsStartShown = true;  // the story start must hide them; free roam leaves them as built
    Stage st;

    // Build is registered as the builder of the gameplay scene, so a retry or a next-level load
    // makes a new stage through the same code as the first Play.
    void SetUp() override {
        // The scene names, so the result panel's loads resolve.
        SceneNames([this](Scene& s) { Build(s); });
    }
    // The registered builder holds `this`. Clearing the list keeps a later load from calling into
    // a test object that has been destroyed.
    void TearDown() override { SceneManager::SetBuildList({}); }

    // Starts the gameplay scene at `level` in story mode, or free roam, and runs its first frame.
    void Play(int level, GameModes mode = GameModes::Story) {
        // Mode and level must be set before the load, because the controller's start sequence
        // works from them.
        SetMode(mode);
        GameManager::Instance().CurrentLevel = level;
        // Index 4 is "GamePlay" in the list that SceneNames sets up; reordering that list would
        // make this load an empty scene.
        SceneManager::LoadNow(4);
        Frames(1);
    }

    void Build(Scene& s) {
        // A reload runs Build again on the same test object. Without the reset, the vectors would
        // keep the old scene's entries in front and index 0 would point at a destroyed level.
        st = Stage{};
        st.sfx = s.CreateObject("SFXController");
        // A position away from the origin lets the start test see that the effects object really
        // takes over this pose.
        st.sfx->transform().SetPosition({1, 2, 3});
        st.countDown = s.CreateObject("CountDown", &st.sfx->transform());
        AudioSource& tick = st.countDown->AddComponent<AudioSource>();
        tick.clip = kTick;
        tick.loop = true;
        // Kept inactive so that the looping tick stays silent until the controller switches the
        // object on at 15 seconds.
        st.countDown->SetActive(false);
        st.music = s.CreateObject("Music");
        AudioSource& m = st.music->AddComponent<AudioSource>();
        m.clip = clips::Tone("Music", 220, 2.0f);
        m.loop = true;

        SceneObject* holder = s.CreateObject("GameController");
        holder->SetTag("GameController");
        st.c = &holder->AddComponent<Tov_GameController>();
        holder->AddComponent<TovDemo>();
        Tov_GameController& c = *st.c;
        c.PlayableLevels = playable < 0 ? static_cast<int>(table.size()) : playable;
        // The two delays differ on purpose for the checks: a win panel is expected between 0.9 s
        // and 1.1 s, a loss panel between 1.4 s and 1.6 s.
        c.GameWinDelay = 1.0f;
        c.GameLooseDelay = 1.5f;
        c.ReasonBased = true;
        // The position in this list is the reason number given to GameLoose, so 0 is the time-out,
        // 2 is "Wrecked !" and 3 is already out of range.
        c.States = {{MakeSprite("Clock", Sprite::Shape::Clock), "Time is up !"},
                    {MakeSprite("Skull", Sprite::Shape::Skull), "Destroyed !"},
                    {MakeSprite("Cross", Sprite::Shape::Cross), "Wrecked !"}};
        c.SFX_Elements.BGMusicLoops = {st.music};
        c.SFX_Elements.LevelCompleteSFX = kWin;
        c.SFX_Elements.LevelFailedSFX = kLose;
        c.SFX_Elements.CountDown = st.countDown;

        auto panel = [&](const char* name) {
            SceneObject* o = s.CreateObject(name);
            // Panels that start visible prove that the story start hides them; panels that start
            // hidden are needed where nothing hides them.
            o->SetActive(panelsStartShown);
            return o;
        };
        Game_Dialogues& ui = c.Game_Elements;
        ui.LevelComplete = panel("LevelComplete");
        ui.FinalComplete = panel("FinalComplete");
        ui.LevelFailed = panel("LevelFailed");
        // It hangs under the failure panel but has its own active flag, so it can be switched on
        // at the loss while the panel itself is still waiting for its delay.
        ui.ReasonObject = s.CreateObject("ReasonObject", &ui.LevelFailed->transform());
        ui.ReasonObject->SetActive(false);
        ui.GameOverLogo = &s.CreateObject("GameOverLogo", &ui.ReasonObject->transform())->AddComponent<Image>();
        ui.GameOverText = &s.CreateObject("GameOverText", &ui.ReasonObject->transform())->AddComponent<Text>();
        ui.GameExit = panel("GameExit");
        ui.PauseMenu = panel("PauseMenu");
        ui.HelpScreen = panel("HelpScreen");
        ui.LoadingScreen = panel("LoadingScreen");
        ui.Timer = s.CreateObject("Timer");
        ui.Timer_txt = &s.CreateObject("TimerText", &ui.Timer->transform())->AddComponent<Text>();
        ui.InstructionText = &s.CreateObject("InstructionText")->AddComponent<Text>();

        SceneObject* levels = s.CreateObject("Levels");
        st.levels = levels;
        c.LevelsObject = levels;
        for (size_t i = 0; i < table.size(); ++i) {
            const LevelPlan& plan = table[i];
            SceneObject* root = s.CreateObject("Level" + std::to_string(i + 1), &levels->transform());
            // Every level starts inactive, so the one found active after the start must have been
            // switched on by the controller.
            root->SetActive(false);
            Level_Data L;
            L.LevelObject = root;
            SceneObject* spawn = s.CreateObject("Spawn", &root->transform());
            // The spawn point depends on the level, so a hero placed for the wrong level is
            // noticed: level 2 has i = 1 and gives x = 10 * 2 = 20.
            spawn->transform().SetPositionAndRotation({10.0f * (i + 1), 0, 5}, Quat::Euler(0, 90, 0));
            L.playerSpawnPoint = &spawn->transform();
            SceneObject* item = s.CreateObject("Crate", &root->transform());
            SceneObject* itemPoint = s.CreateObject("CratePoint", &root->transform());
            // The item point varies with the level as well: z is 7 for level 1 and 14 for level 2,
            // while the crate itself starts elsewhere.
            itemPoint->transform().SetPositionAndRotation({-4, 1, 7.0f * (i + 1)}, Quat::Euler(0, 45, 0));
            L.Items.push_back({item, &itemPoint->transform()});
            st.items.push_back(item);
            std::vector<SceneObject*> points;
            for (int k = 0; k < plan.objectives; ++k) {
                SceneObject* fp = nullptr;
                // The pointer stays null for a plan without finish points, and that null goes into
                // both the controller's data and the stage.
                if (plan.finishPoints) fp = s.CreateObject("Finish" + std::to_string(k), &root->transform());
                points.push_back(fp);
                // Texts count from 1, so the objective at index 0 reads "Objective 1".
                L.Objectives.push_back({fp, plan.instructions ? "Objective " + std::to_string(k + 1) : ""});
            }
            L.isTimeBased = plan.timed;
            L.Minutes = plan.minutes;
            L.Seconds = plan.seconds;
            L.GiveReward = plan.giveReward;
            L.RewardLevels = plan.tiers;
            c.Levels.push_back(std::move(L));
            st.levelRoots.push_back(root);
            st.finish.push_back(points);
        }
        st.hero = s.CreateObject("Hero");
        st.hero->SetTag("Player");
        // One hero means that character 0 is the valid choice; the test for a missing hero picks
        // character 3.
        c.allPlayers = {st.hero};
    }

    // Reads the stage on every call, so after a reload it gives the new controller. It must not be
    // used before the first Play, when the pointer is still null.
    Tov_GameController& c() { return *st.c; }
    GameManager& gm() { return GameManager::Instance(); }
    // Looks at the object's own flag and not at its parents, so a child counts as shown even under
    // a hidden panel.
    bool Shown(const Ref<SceneObject>& o) { return o->activeSelf(); }
    std::string Timer() { return c().Game_Elements.Timer_txt->text; }
    int Errors() const { return log_.CountLevel(LogLevel::Error); }
};

// Starts from the state a lost game leaves behind and checks that the start sequence clears it,
// then places the hero and the items and removes the levels that are not played.
TEST_F(LevelControllerTest, StartPlacesTheHeroAndItemsAndKeepsOnlyThePlayedLevel) {
    // Three levels with the middle one played, so that removal is checked both before and after
    // the current index.
    table = {LevelPlan{}, LevelPlan{}, LevelPlan{}};
    // Slow motion and paused audio are what the end sequence leaves behind, so the start has to
    // undo both.
    Time::SetTimeScale(0.1f);
    AudioListener::SetPause(true);
    gm().GameStatus = "Loose";  // left over from the previous play
    Play(2);

    EXPECT_FALSE(gm().GameStatus);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(gm().Initialized);
    EXPECT_TRUE(SaveData::Instance);
    EXPECT_EQ(c().currentLevel, 2);

    // Only level 2's content is left, and it is alive.
    EXPECT_FALSE(st.levelRoots[0]);
    // False means destroyed, not just inactive, since the handle no longer refers to a live
    // object.
    EXPECT_FALSE(st.levelRoots[2]);
    EXPECT_TRUE(st.levelRoots[1]->activeInHierarchy());

    // Level 2's spawn point: x = 10 * 2, z = 5, turned 90 degrees about y.
    EXPECT_EQ(st.hero->transform().position(), Vec3(20, 0, 5));
    EXPECT_NEAR(st.hero->transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(st.items[1]->transform().position(), Vec3(-4, 1, 14));
    EXPECT_NEAR(st.items[1]->transform().eulerAngles().y, 45.0f, 1e-3f);

    const Game_Dialogues& ui = c().Game_Elements;
    for (const Ref<SceneObject>& p :
         {ui.LevelComplete, ui.FinalComplete, ui.LevelFailed, ui.GameExit, ui.LoadingScreen, ui.PauseMenu, ui.HelpScreen})
        EXPECT_FALSE(Shown(p)) << p->name();
    EXPECT_FALSE(Shown(ui.Timer)) << "an untimed level hides the countdown";

    // The effects object sits under SFXController at its pose, with priority 128.
    ASSERT_TRUE(c().FX_AudioSource);
    EXPECT_EQ(c().AudioSource_Parent.Get(), st.sfx);
    EXPECT_EQ(c().FX_AudioSource->transform().parent(), &st.sfx->transform());
    EXPECT_EQ(c().FX_AudioSource->transform().position(), Vec3(1, 2, 3));
    ASSERT_NE(c().FX_AudioSource->GetComponent<AudioSource>(), nullptr);
    EXPECT_EQ(c().FX_AudioSource->GetComponent<AudioSource>()->priority, 128);
    EXPECT_EQ(Errors(), 0);
}

// Follows the two counters through a whole level: Objectives falls from 3 to 0 while FinishCount
// rises from 1 and names the objective in progress.
TEST_F(LevelControllerTest, ThreeObjectivesAdvanceOneByOneAndWin) {
    table = {LevelPlan{.objectives = 3}, LevelPlan{}};
    Play(1);
    auto& fp = st.finish[0];
    EXPECT_EQ(gm().Objectives, 3);
    EXPECT_EQ(c().ObjectivesLeft, 3);
    EXPECT_EQ(c().FinishCount, 1);
    EXPECT_TRUE(fp[0]->activeSelf());
    EXPECT_FALSE(fp[1]->activeSelf());
    EXPECT_FALSE(fp[2]->activeSelf());
    EXPECT_EQ(c().Game_Elements.InstructionText->text, "Objective 1");

    // The checks follow without a frame in between, so the finish points, the text and the
    // counters must all change inside this call.
    gm().TaskComplete();
    EXPECT_FALSE(fp[0]->activeSelf());
    EXPECT_TRUE(fp[1]->activeSelf());
    EXPECT_EQ(c().Game_Elements.InstructionText->text, "Objective 2");
    EXPECT_EQ(gm().Objectives, 2);
    EXPECT_EQ(c().ObjectivesLeft, 2);

    gm().TaskComplete();
    EXPECT_FALSE(fp[1]->activeSelf());
    EXPECT_TRUE(fp[2]->activeSelf());
    EXPECT_EQ(c().Game_Elements.InstructionText->text, "Objective 3");
    EXPECT_EQ(audio().CountPlayed("Win"), 0);

    gm().TaskComplete();
    EXPECT_FALSE(fp[2]->activeSelf());
    // The last completion leaves FinishCount at 3 instead of moving on to 4, because no further
    // objective exists.
    EXPECT_EQ(c().FinishCount, 3);
    EXPECT_EQ(gm().Objectives, 0);
    EXPECT_EQ(audio().CountPlayed("Win"), 1);
    EXPECT_FALSE(st.music->activeSelf()) << "background music stops at the end";

    // The panel waits GameWinDelay, then the scene goes to slow motion and the audio pauses
    // 2 s of real time later.
    RunFor(0.9f);
    EXPECT_FALSE(Shown(c().Game_Elements.LevelComplete));
    RunFor(0.2f);
    // 0.9 s + 0.2 s = 1.1 s have passed since the win, just beyond the 1 s delay.
    EXPECT_TRUE(Shown(c().Game_Elements.LevelComplete));
    EXPECT_FALSE(Shown(c().Game_Elements.FinalComplete));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_FALSE(AudioListener::pause());
    RunFor(1.7f);  // the panel came about 0.1 s ago
    EXPECT_FALSE(AudioListener::pause());
    // The panel has now been up for about 2.2 s, against 1.8 s at the check before. The pause has
    // to be timed in real seconds: at a time scale of 0.1, two scaled seconds would last 20 real
    // ones.
    RunFor(0.4f);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_EQ(Errors(), 0);
}

// Since the first tick comes at once, the display after n whole seconds is 19 - n. The waits end
// on half seconds, which keeps the checks clear of the tick moments.
TEST_F(LevelControllerTest, TwentySecondCountdownTurnsRedAtFifteenAndLosesAtZero) {
    table = {LevelPlan{.objectives = 2, .timed = true, .minutes = 0, .seconds = 20}};
    Play(1);
    // The colour is remembered so that the check at 00:16 shows that nothing has turned red yet.
    const Color start = c().Game_Elements.Timer_txt->color;
    EXPECT_TRUE(Shown(c().Game_Elements.Timer));
    EXPECT_TRUE(c().IsInvoking("GameTimer"));
    EXPECT_EQ(Timer(), "00:19") << "the first tick runs at once";

    RunFor(3.5f);  // ticks at 1, 2, 3 s
    EXPECT_EQ(Timer(), "00:16");
    EXPECT_EQ(c().Game_Elements.Timer_txt->color, start);
    EXPECT_FALSE(st.countDown->activeSelf());

    // The tick at 4 s brings 19 - 4 = 15. The warning starts at exactly 15, not below it.
    RunFor(1.0f);
    EXPECT_EQ(Timer(), "00:15");
    EXPECT_EQ(c().Game_Elements.Timer_txt->color, Color::Red());
    EXPECT_TRUE(st.countDown->activeSelf());
    EXPECT_EQ(audio().CountPlayed("Tick"), 1);

    // 3.5 + 1 + 14 = 18.5 s, so 18 ticks have followed the first one and 19 - 18 = 1 second is
    // left.
    RunFor(14.0f);
    EXPECT_EQ(Timer(), "00:01");
    EXPECT_FALSE(gm().GameStatus);
    // The tick at 19 s reaches zero and must do everything at once: report the loss, silence the
    // ticking, stop the repeating call and mark the timer as paused.
    RunFor(1.0f);
    EXPECT_EQ(Timer(), "00:00");
    EXPECT_EQ(gm().GameStatus, "Loose");
    EXPECT_FALSE(st.countDown->activeSelf());
    EXPECT_FALSE(c().IsInvoking("GameTimer"));
    EXPECT_TRUE(c().TimerPaused);
    EXPECT_EQ(audio().CountPlayed("Lose"), 1);
    // Reason 0 is on the failure panel.
    EXPECT_TRUE(Shown(c().Game_Elements.ReasonObject));
    EXPECT_EQ(c().Game_Elements.GameOverText->text, "Time is up !");
    EXPECT_EQ(c().Game_Elements.GameOverLogo->sprite, c().States[0].Icon);

    RunFor(0.9f);  // the loss came at 19 s, half a second ago
    EXPECT_FALSE(Shown(c().Game_Elements.LevelFailed));
    // Now about 1.6 s after the loss, past the delay of 1.5 s; the check before stood at about 1.4
    // s.
    RunFor(0.2f);
    EXPECT_TRUE(Shown(c().Game_Elements.LevelFailed));
    EXPECT_EQ(Timer(), "00:00") << "the countdown stopped";
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LevelControllerTest, MinutesAndSecondsFormatWithTwoDigits) {
    table = {LevelPlan{.timed = true, .minutes = 2, .seconds = 6}};
    Play(1);
    // 2:06 is 126 seconds, and the immediate first tick leaves 125, which is 2 minutes and 5
    // seconds. The leading zeros are part of the expected text.
    EXPECT_EQ(Timer(), "02:05");
    EXPECT_EQ(c().minutes, 2);
    EXPECT_EQ(c().seconds, 5);
}

TEST_F(LevelControllerTest, PausedTimerHoldsItsValueAndResumesFromIt) {
    table = {LevelPlan{.timed = true, .minutes = 1, .seconds = 0}};
    Play(1);
    RunFor(2.5f);
    // 60 falls to 59 at once and then to 57 after the ticks at 1 s and 2 s, crossing from the
    // minute into plain seconds.
    EXPECT_EQ(Timer(), "00:57");
    gm().PauseTimer();
    EXPECT_TRUE(c().TimerPaused);
    RunFor(5.0f);
    EXPECT_EQ(Timer(), "00:57");
    EXPECT_FLOAT_EQ(c().LevelTime, 57.0f);
    gm().ResumeTimer();
    // One second holds one tick, so 57 becomes 56. The 5 s spent paused are not caught up.
    RunFor(1.0f);
    EXPECT_EQ(Timer(), "00:56");
}

TEST_F(LevelControllerTest, CompletedObjectivesStopTheCountdown) {
    table = {LevelPlan{.objectives = 1, .timed = true, .minutes = 0, .seconds = 30}};
    Play(1);
    RunFor(2.5f);
    gm().TaskComplete();
    // The value at the moment of the win is kept as the reference: 30 - 1 - 2 = 27 seconds, and
    // five more seconds must not lower it.
    const std::string shown = Timer();
    RunFor(5.0f);
    EXPECT_EQ(Timer(), shown);
    EXPECT_FALSE(gm().GameStatus);
}

TEST_F(LevelControllerTest, SecondLossOnlyWarns) {
    table = {LevelPlan{.objectives = 2}};
    Play(1);
    gm().GameLoose(1);
    EXPECT_EQ(c().Game_Elements.GameOverText->text, "Destroyed !");
    // The first loss decides. A second report must not replace the reason text, repeat the sound
    // or start another end sequence.
    gm().GameLoose(2);
    EXPECT_EQ(log_.Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
    EXPECT_EQ(audio().CountPlayed("Lose"), 1);
    EXPECT_EQ(c().Game_Elements.GameOverText->text, "Destroyed !");
    // The one running sequence is the end sequence of the first loss; a count of 2 would mean that
    // the panel is scheduled twice.
    EXPECT_EQ(scene().RunningSequenceCount(), 1u);
}

// Progress moves when the level won is the highest one unlocked: winning 3 with Level at 3 gives
// 4. The new value must be in memory and on disk, with a matching digest.
TEST_F(LevelControllerTest, WinningTheHighestLevelUnlocksTheNextAndSaves) {
    table = {LevelPlan{}, LevelPlan{}, LevelPlan{}, LevelPlan{}};
    Tov_SaveLoad::InitializeGame();
    SaveData::Instance->Level = 3;
    // Saved before the play begins, so the level is 3 whether the start keeps the live record or
    // reads the file.
    Tov_SaveLoad::SaveProgress();

    Play(3);
    gm().TaskComplete();
    EXPECT_EQ(SaveData::Instance->Level, 4);
    SaveData onDisk;
    ASSERT_TRUE(onDisk.ReadFrom(ReadSave()));
    EXPECT_EQ(onDisk.Level, 4);
    EXPECT_TRUE(SaveVerifies());

    // Replaying an older level changes nothing.
    Play(2);
    // Level 2 lies below the unlocked 4, so the win must neither raise nor lower the record.
    gm().TaskComplete();
    EXPECT_EQ(SaveData::Instance->Level, 4);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LevelControllerTest, LastPlayableLevelShowsFinalCompleteAndNextLevelStaysPut) {
    table = {LevelPlan{}, LevelPlan{}};
    // Two levels in the table make level 2 the last playable one, which selects the other
    // completion panel.
    Play(2);
    gm().TaskComplete();
    RunFor(1.1f);
    EXPECT_TRUE(Shown(c().Game_Elements.FinalComplete));
    EXPECT_FALSE(Shown(c().Game_Elements.LevelComplete));

    const uint64_t loads = SceneManager::LoadCount();
    // The handle stays valid as long as the old scene does, so it would reveal a reload even if
    // the new scene looked the same.
    Ref<Tov_GameController> before = st.c;
    c().NextLevel();
    Frames(2);
    EXPECT_EQ(SceneManager::LoadCount(), loads);
    EXPECT_TRUE(before);
    EXPECT_EQ(gm().CurrentLevel, 2);
    EXPECT_FALSE(Shown(c().Game_Elements.LoadingScreen));
}

TEST_F(LevelControllerTest, NextLevelLoadsTheNextSceneWithTheFollowingLevel) {
    table = {LevelPlan{}, LevelPlan{}};
    Play(1);
    gm().TaskComplete();
    RunFor(1.1f);
    EXPECT_TRUE(Shown(c().Game_Elements.LevelComplete));
    // The level number and the loading screen change within the call, but the scene is replaced in
    // the next frame, so the old panels can still be checked here.
    c().NextLevel();
    EXPECT_TRUE(Shown(c().Game_Elements.LoadingScreen));
    EXPECT_EQ(gm().CurrentLevel, 2);
    Frames(1);
    EXPECT_EQ(scene().name(), "GamePlay");
    EXPECT_EQ(c().currentLevel, 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the new play leaves slow motion";
}

TEST_F(LevelControllerTest, RetryReloadsTheSceneAndMainMenuLoadsThePreviousScene) {
    table = {LevelPlan{.objectives = 2}};
    Play(1);
    // One of the two objectives is done before the retry, so a count of 2 afterwards can come from
    // nothing but a new start.
    gm().TaskComplete();
    // Taken before the reload because Build overwrites st.c; this handle keeps following the old
    // controller and turns false with it.
    Ref<Tov_GameController> first = st.c;
    c().RetryLevel();
    EXPECT_TRUE(Shown(c().Game_Elements.LoadingScreen));
    Frames(1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(Ref<Tov_GameController>(st.c));
    EXPECT_EQ(gm().Objectives, 2) << "a fresh play of the same level";
    EXPECT_EQ(c().FinishCount, 1);

    c().MainMenu();
    Frames(1);
    EXPECT_EQ(scene().name(), "MainMenu");
}

TEST_F(LevelControllerTest, PauseAndResumeTheGame) {
    Play(1);
    c().PauseGame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    c().ResumeGame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
}

TEST_F(LevelControllerTest, LossReasonOutsideTheTableLogsTheError) {
    testing_support::ExpectErrorLinesStartingWith("Game over reason for index ");
    Play(1);
    // Valid reasons are 0 to 2. The values cover one far above, one below zero and 3, the first
    // index past the end.
    for (int bad : {5, -1, 3}) {
        log_.Clear();
        c().SetGameOverReason(bad);
        EXPECT_TRUE(log_.Contains(LogLevel::Error, "Game over reason for index " + std::to_string(bad) +
                                                       " does not exist !"));
        EXPECT_FALSE(Shown(c().Game_Elements.ReasonObject));
    }
    // The loss itself still ends the level.
    gm().GameLoose(7);
    RunFor(1.6f);
    EXPECT_TRUE(Shown(c().Game_Elements.LevelFailed));
}

TEST_F(LevelControllerTest, RewardTiersMatchingTheTimeLeftAreLoggedOnly) {
    // The first two numbers are the lowest and highest percentage of time left. At 80 % the ranges
    // 50 to 100 and 0 to 95 both match and 0 to 10 does not, so a match must not end the search.
    std::vector<Reward_Data> tiers = {
        {50, 100, {{RewardTypes::Coins, 50}, {RewardTypes::Other, 2}}},
        {0, 95, {{RewardTypes::Coins, 20}}},
        {0, 10, {{RewardTypes::Coins, 999}}},
    };
    table = {LevelPlan{.objectives = 1, .timed = true, .minutes = 0, .seconds = 20, .giveReward = true,
                       .tiers = tiers}};
    Tov_SaveLoad::InitializeGame();
    Play(1);
    // 20 drops to 19 at once and to 16 after three more ticks, and 16 / 20 is 80 %.
    RunFor(3.5f);  // 16 s of 20 left: 80 %
    gm().TaskComplete();
    EXPECT_FLOAT_EQ(c().TimePerct, 80.0f);
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Reward # 0-> 50 Coins"));
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Reward # 1-> 2 Other"));
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Reward # 0-> 20 Coins"));
    EXPECT_FALSE(log_.Contains(LogLevel::Info, "Reward # 0-> 999 Coins"));
    // The field holds the last amount reported, 20, and not the sum of the matching tiers.
    EXPECT_EQ(c().reward, 20);
    EXPECT_EQ(SaveData::Instance->Coins, 0) << "rewards are only reported";
}

TEST_F(LevelControllerTest, UntimedLevelCountsAsAllTimeLeft) {
    // The range from 100 to 100 matches exactly one value, so this also checks that both ends are
    // inclusive.
    table = {LevelPlan{.giveReward = true, .tiers = {{100, 100, {{RewardTypes::Coins, 100}}}}}};
    Play(1);
    gm().TaskComplete();
    EXPECT_FLOAT_EQ(c().TimePerct, 100.0f);
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "Reward # 0-> 100 Coins"));
}

TEST_F(LevelControllerTest, ConfigurationErrorsAreLoggedWithTheirTexts) {
    testing_support::ExpectErrorLine("No Objectives have been defined in the inspector !");
    testing_support::ExpectErrorLine("No Rewards have been defined in the inspector !");
    testing_support::ExpectErrorLine("No rewards have been defined in the inspector !");
    // Neither objectives nor reward tiers, although rewards are on. The start logs "No Rewards"
    // and the win logs "No rewards"; the capital letter tells the two messages apart.
    table = {LevelPlan{.objectives = 0, .giveReward = true}};
    Play(1);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "No Objectives have been defined in the inspector !"));
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "No Rewards have been defined in the inspector !"));
    // With nothing open the first report wins at once.
    gm().TaskComplete();
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "No Objectives have been defined in the inspector !"));
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "No rewards have been defined in the inspector !"));
    EXPECT_EQ(audio().CountPlayed("Win"), 1);
}

TEST_F(LevelControllerTest, MissingInstructionsWarnAndMissingFinishPointsAreSkipped) {
    // Both parts are missing for both objectives: empty texts give warnings, while null finish
    // points are passed over without an error.
    table = {LevelPlan{.objectives = 2, .finishPoints = false, .instructions = false}};
    Play(1);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Please write insctruction for Level->1 Objective->1 in the inspector !"));
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Please write insctruction for Level->1 Objective->2 in the inspector !"));
    gm().TaskComplete();
    gm().TaskComplete();
    EXPECT_EQ(c().FinishCount, 2);
    EXPECT_EQ(audio().CountPlayed("Win"), 1);
    EXPECT_EQ(Errors(), 0);
}

// Free roam shares the loss sequence with story mode but has no objectives, no countdown and no
// level content.
TEST_F(LevelControllerTest, FreeRoamHidesTheTimerRemovesLevelContentAndStillLoses) {
    // Level 1 is timed, so a hidden timer here is due to the mode and not to the level.
    table = {LevelPlan{.timed = true, .seconds = 30}, LevelPlan{}};
    // Free roam does not hide panels at the start. If they began visible, the check that the
    // failure panel is still hidden at 1.4 s would fail.
    panelsStartShown = false;
    Play(1, GameModes::FreeRoam);
    EXPECT_FALSE(Shown(c().Game_Elements.Timer));
    // The parent of all levels is gone here, whereas a story start keeps the level being played.
    EXPECT_FALSE(st.levels);
    EXPECT_FALSE(st.levelRoots[0]);
    EXPECT_FALSE(st.levelRoots[1]);
    EXPECT_FALSE(c().IsInvoking("GameTimer"));
    EXPECT_EQ(c().FinishCount, 0);
    EXPECT_EQ(gm().Objectives, 0);
    EXPECT_EQ(st.hero->transform().position(), Vec3(0, 0, 0)) << "free roam does not place the hero";

    gm().GameLoose(1);
    EXPECT_EQ(audio().CountPlayed("Lose"), 1);
    RunFor(1.4f);
    EXPECT_FALSE(Shown(c().Game_Elements.LevelFailed));
    RunFor(0.2f);
    EXPECT_TRUE(Shown(c().Game_Elements.LevelFailed));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LevelControllerTest, LevelOutsideTheTableIsAnErrorNotACrash) {
    testing_support::ExpectErrorLine("Level 4 is not in the level table !");
    table = {LevelPlan{}};
    // The table has a single level, so there is no data behind level 4. The start must log this,
    // and later reports must cope with the gap.
    Play(4);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "Level 4 is not in the level table !"));
    gm().TaskComplete();
    gm().GameLoose(0);
    RunFor(2.0f);
    EXPECT_TRUE(Shown(c().Game_Elements.LevelFailed));
}

TEST_F(LevelControllerTest, CharacterWithoutAHeroObjectIsAnError) {
    testing_support::ExpectErrorLine("No hero object for character 3 !");
    // An index past the single hero in allPlayers. The fixture replaces the game manager around
    // each test, so the value does not leak into the next one.
    gm().CurrentPlayer = 3;
    Play(1);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "No hero object for character 3 !"));
    EXPECT_EQ(c().FinishCount, 1) << "the rest of the start goes on";
}

TEST_F(LevelControllerTest, DemoButtonsForwardToTheGameManager) {
    table = {LevelPlan{.objectives = 2, .timed = true, .seconds = 40}};
    Play(1);
    TovDemo* demo = c().GetComponent<TovDemo>();
    ASSERT_NE(demo, nullptr);
    demo->PauseTimer();
    EXPECT_TRUE(c().TimerPaused);
    // Calls by name go through the method table and must have the same effect as the direct call
    // above.
    EXPECT_TRUE(demo->CallByName("ResumeTimer"));
    EXPECT_FALSE(c().TimerPaused);
    demo->TaskComplete();
    EXPECT_EQ(gm().Objectives, 1);
    // The argument arrives as a float and is used as a reason number: 2.0 selects the third entry,
    // "Wrecked !".
    EXPECT_TRUE(demo->CallByName("GameLoose", 2.0f));
    EXPECT_EQ(c().Game_Elements.GameOverText->text, "Wrecked !");
}

TEST_F(LevelControllerTest, GameManagerWithoutAControllerLogsAndGoesOn) {
    testing_support::ExpectErrorLinesStartingWith("GameManager.");
    // A scene without a controller. The game manager must still update its own state, so the count
    // drops from 2 to 1 and the loss is recorded.
    MakeScene();
    gm().Objectives = 2;
    gm().TaskComplete();
    EXPECT_EQ(gm().Objectives, 1);
    gm().PauseTimer();
    gm().GameLoose(0);
    EXPECT_EQ(gm().GameStatus, "Loose");
    // One error for each of the three calls made so far: TaskComplete, PauseTimer and GameLoose.
    EXPECT_EQ(Errors(), 3);
    gm().Objectives = 0;
    gm().TaskComplete();
    EXPECT_EQ(gm().Objectives, 0) << "never below zero";
}

TEST_F(LevelControllerTest, EveryNamedOperationIsInTheTable) {
    // These operations can be reached by their names as text, so renaming a method without its
    // table entry would show up at run time and not in the build.
    for (const char* name : {"GameTimer", "PauseGame", "ResumeGame", "RetryLevel", "NextLevel", "MainMenu"})
        EXPECT_NE(Tov_GameController::StaticMethods().Find(name), nullptr) << name;
    for (const char* name : {"TaskComplete", "GameLoose", "PauseTimer", "ResumeTimer"})
        EXPECT_NE(TovDemo::StaticMethods().Find(name), nullptr) << name;
}

}  // namespace
