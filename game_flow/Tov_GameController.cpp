/*
 * Runs one play of a level, from scene start to the result panel. Start clears the last result,
 * then Init either strips the level parts for free roam or prepares the chosen level step by step.
 * Progress arrives through OnLevelCheck, which reads the objective count and status kept in
 * GameManager and goes on to the next objective, the win or the loss. Both endings lead to
 * OnLevelStatus, which stops the timer and shows the panel after a delay.
 */
#include "game_flow/Tov_GameController.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Tov_GameController, Component, GS_M(Tov_GameController, GameTimer),
                  GS_M(Tov_GameController, PauseGame), GS_M(Tov_GameController, ResumeGame),
                  GS_M(Tov_GameController, RetryLevel), GS_M(Tov_GameController, NextLevel),
                  GS_M(Tov_GameController, MainMenu))

namespace {

constexpr const char* kLoose = "Loose";

// GameStatus may be unset, as Start leaves it; an unset status compares unequal to the text, so a
// fresh level does not count as lost.
bool IsLoose() { return GameManager::Instance().GameStatus == kLoose; }

// Total seconds of a level's limit, without overflowing on absurd table values.
double LimitSeconds(const Level_Data& L) {
    return static_cast<double>(L.Minutes) * 60.0 + static_cast<double>(L.Seconds);
}

// Truncates toward zero, saturating instead of overflowing (a float-to-int cast out of range is
// undefined).
int32_t Truncate(float v) {
    if (std::isnan(v)) return 0;
    // As a float the int32_t maximum rounds up to 2147483648, so >= stops the first value the cast
    // cannot hold; the next float below, 2147483520, still converts.
    if (v >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The reference must be set, as it is dereferenced directly; objects that may be missing are
// switched through Get() and a null test instead.
void Show(const Ref<SceneObject>& o, bool on) { o->SetActive(on); }

}  // namespace

// Levels count from 1, so level 3 is Levels[2]; a number outside the table gives null. The set-up
// steps after Init's own test dereference the result directly, while methods that can also run
// without a level test it again.
Level_Data* Tov_GameController::PlayedLevel() {
    if (currentLevel < 1 || currentLevel > static_cast<int32_t>(Levels.size())) return nullptr;
    return &Levels[static_cast<size_t>(currentLevel - 1)];
}

void Tov_GameController::Start() {
    // Undoes what an ended level set: a leftover "Loose" would stop GameTimer's countdown and make
    // OnLevelCheck see a loss, and OnLevelStatus ends in slow motion with the audio paused.
    GameManager::Instance().GameStatus.reset();
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    Init();
}

void Tov_GameController::Init() {
    if (!GameManager::Instance().Initialized) InitializeGame();
    // Comes before the mode is chosen because a loss in free roam also plays its sound through
    // this source.
    InitializeAudio(&gameObject(), "FX_AudioSource");

    // Free roam ends the set-up here: no level is picked, no hero is placed and GameTimer is not
    // started.
    if (!StoredSettings::IsStory()) {
        ActivateFreeMode();
        SceneObject::Destroy(LevelsObject.Get());
        return;
    }

    SpecifyCurrentLevel();
    if (!PlayedLevel()) {
        // The menus and the command line only start listed levels; anything else is a table error.
        Log::Error("Level " + std::to_string(currentLevel) + " is not in the level table !");
        return;
    }
    // The order matters: finish points are hidden before the level object is switched on, and
    // LevelSpecificDecisions comes last because the timer it starts needs the LevelTime and
    // objective count that ActivateLevel sets.
    InitializeLevel();
    ActivateLevel();
    SpawnPlayer();
    LevelSpecificDecisions();
}

void Tov_GameController::InitializeGame() { Tov_SaveLoad::InitializeGame(); }

void Tov_GameController::InitializeAudio(SceneObject* /*obj*/, const std::string& name) {
    Scene& scene = gameObject().scene();
    AudioSource_Parent = scene.Find("SFXController");
    SceneObject* fx = scene.CreateObject(name);
    if (SceneObject* parent = AudioSource_Parent.Get()) {
        fx->transform().SetPositionAndRotation(parent->transform().position(), parent->transform().rotation());
        fx->transform().SetParent(&parent->transform());
    } else {
        Log::Error("No object named SFXController in the scene; level sounds play from the scene root.");
    }
    AudioSource& source = fx->AddComponent<AudioSource>();
    source.priority = kEffectsPriority;
    FX_AudioSource = scene.Find(name);
}

void Tov_GameController::ActivateFreeMode() {
    Show(Game_Elements.Timer, false);
    for (Level_Data& L : Levels) SceneObject::Destroy(L.LevelObject.Get());
}

void Tov_GameController::SpecifyCurrentLevel() { currentLevel = GameManager::Instance().CurrentLevel; }

void Tov_GameController::InitializeLevel() {
    Time::SetTimeScale(1.0f);
    Show(Game_Elements.LevelComplete, false);
    Show(Game_Elements.FinalComplete, false);
    Show(Game_Elements.LevelFailed, false);
    Show(Game_Elements.GameExit, false);
    Show(Game_Elements.LoadingScreen, false);
    Show(Game_Elements.PauseMenu, false);
    Show(Game_Elements.HelpScreen, false);

    Level_Data& L = *PlayedLevel();
    if (L.Objectives.empty()) {
        Log::Error("No Objectives have been defined in the inspector !");
    } else {
        for (size_t i = 0; i < L.Objectives.size(); ++i) {
            // All finish points start hidden so that ActivateFinishPoint can show them one at a
            // time.
            if (SceneObject* point = L.Objectives[i].FinishPoint.Get()) point->SetActive(false);
            if (L.Objectives[i].Instruction.empty())
                Log::Warning("Please write insctruction for Level->" + std::to_string(GameManager::Instance().CurrentLevel) +
                             " Objective->" + std::to_string(i + 1) + " in the inspector !");
        }
    }
    // Each entry must have both its object and its spawn point set.
    for (ItemSpawner& item : L.Items) SetItemPosition(*item.Item, *item.SpawnPoint);
    if (L.GiveReward && L.RewardLevels.empty()) Log::Error("No Rewards have been defined in the inspector !");
}

void Tov_GameController::ActivateLevel() {
    for (size_t i = 0; i < Levels.size(); ++i) {
        if (static_cast<int32_t>(i) == currentLevel - 1) {
            if (SceneObject* o = Levels[i].LevelObject.Get()) o->SetActive(true);
        } else {
            // The other levels' objects are destroyed, not hidden, so this instance of the scene
            // can play only the chosen level.
            SceneObject::Destroy(Levels[i].LevelObject.Get());
        }
    }
    Level_Data& L = *PlayedLevel();
    // GameManager holds the live count that GameTimer and OnLevelCheck read; ObjectivesLeft is a
    // copy, refreshed at each story-mode check.
    GameManager::Instance().Objectives = static_cast<int32_t>(L.Objectives.size());
    ObjectivesLeft = GameManager::Instance().Objectives;
    LevelTime = static_cast<float>(LimitSeconds(L));
}

void Tov_GameController::SpawnPlayer() {
    const int32_t index = GameManager::Instance().CurrentPlayer;
    // Characters count from 0, unlike levels. A bad index leaves the heroes where the scene put
    // them, and the set-up goes on.
    if (index < 0 || index >= static_cast<int32_t>(allPlayers.size())) {
        Log::Error("No hero object for character " + std::to_string(index) + " !");
        return;
    }
    const Transform& spawn = *PlayedLevel()->playerSpawnPoint;
    Transform& hero = allPlayers[static_cast<size_t>(index)]->transform();
    hero.SetPosition(spawn.position());
    hero.SetRotation(spawn.rotation());
}

void Tov_GameController::SetItemPosition(SceneObject& Item, const Transform& Position) {
    Item.transform().SetPosition(Position.position());
    Item.transform().SetRotation(Position.rotation());
}

void Tov_GameController::LevelSpecificDecisions() {
    Level_Data& L = *PlayedLevel();
    if (!L.Objectives.empty()) ActivateFinishPoint();
    isTimerEnabled = L.isTimeBased;
    Show(Game_Elements.Timer, isTimerEnabled);
    if (isTimerEnabled) InvokeRepeating("GameTimer", 0.0f, kTimerInterval);
}

// FinishCount is the index of the next objective to show, since ShowInstruction advances it. With
// three objectives and FinishCount at 0, the first call shows point 0, the second swaps it for
// point 1, the third swaps that for point 2, and the fourth finds FinishCount at 3 and only hides
// point 2.
void Tov_GameController::ActivateFinishPoint() {
    Level_Data* L = PlayedLevel();
    if (!L) return;
    const int32_t N = static_cast<int32_t>(L->Objectives.size());
    // Skips indexes outside the list and objectives without a finish point, so an objective may
    // consist of its text alone.
    auto point = [&](int32_t i, bool on) {
        if (i < 0 || i >= N) return;
        if (SceneObject* p = L->Objectives[static_cast<size_t>(i)].FinishPoint.Get()) p->SetActive(on);
    };
    const int32_t F = FinishCount;
    if (F == 0) {
        point(0, true);
        ShowInstruction();
    } else if (F < N) {
        point(F - 1, false);
        point(F, true);
        ShowInstruction();
    } else {
        point(N - 1, false);
    }
}

void Tov_GameController::ShowInstruction() {
    Level_Data* L = PlayedLevel();
    if (!L || FinishCount < 0 || FinishCount >= static_cast<int32_t>(L->Objectives.size())) return;
    Game_Elements.InstructionText->text = L->Objectives[static_cast<size_t>(FinishCount)].Instruction;
    // Advancing here is what makes the next ActivateFinishPoint call move on; when the guard above
    // returns, the count stays put.
    ++FinishCount;
}

void Tov_GameController::GameTimer() {
    if (TimerPaused) return;
    GameManager& gm = GameManager::Instance();
    // Each tick takes off a whole second, whatever kTimerInterval is. The clock stands still once
    // the level is lost or no objective is left, which preserves the time the reward tiers are
    // compared with.
    if (LevelTime >= 0.0f && !IsLoose() && gm.Objectives >= 1) LevelTime -= 1.0f;

    const int32_t whole = Truncate(LevelTime);
    // A LevelTime of 89 gives 1 and 29, shown as 01:29.
    minutes = whole / 60;
    seconds = whole % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(minutes), static_cast<int>(seconds));
    time = buf;
    Text& timerText = *Game_Elements.Timer_txt;
    timerText.text = time;

    if (LevelTime > 0.0f && LevelTime <= kCountDownFrom) {
        timerText.color = Color::Red();
        Show(SFX_Elements.CountDown, true);
        if (gm.Objectives <= 0) Show(SFX_Elements.CountDown, false);
        return;
    }
    // Comparing with exactly 0 works because a limit in whole seconds, up to 16777216, drops by 1
    // per tick without rounding in a float.
    if (LevelTime == 0.0f && !IsLoose() && gm.Objectives >= 1) {
        Show(SFX_Elements.CountDown, false);
        gm.GameLoose(0);
    }
}

void Tov_GameController::OnLevelCheck(int reasonIndex) {
    // Free roam has no objectives to count, so any check there is handled as a loss.
    if (!StoredSettings::IsStory()) {
        LossBranch(reasonIndex);
        return;
    }
    GameManager& gm = GameManager::Instance();
    ObjectivesLeft = gm.Objectives;
    Level_Data* L = PlayedLevel();
    const bool hasObjectives = L && !L->Objectives.empty();
    // Objectives remain and nothing is lost: the level goes on with the next finish point and
    // instruction.
    if (gm.Objectives >= 1 && !IsLoose()) {
        if (hasObjectives)
            ActivateFinishPoint();
        else
            Log::Warning("No Objectives have been defined in the inspector !");
        return;
    }
    if (gm.Objectives == 0)
        WinBranch();
    else if (IsLoose())
        LossBranch(reasonIndex);
}

void Tov_GameController::WinBranch() {
    Level_Data* L = PlayedLevel();
    // By now FinishCount has normally reached the number of objectives, so this call just hides
    // the last finish point.
    if (L && !L->Objectives.empty())
        ActivateFinishPoint();
    else
        Log::Warning("No Objectives have been defined in the inspector !");
    if (L && L->GiveReward) GiveRewards();
    DisableAudio();
    PlayEffect(SFX_Elements.LevelCompleteSFX);
    StartSequence(OnLevelStatus());
}

// Also reached from free roam, so nothing here may rely on PlayedLevel.
void Tov_GameController::LossBranch(int reasonIndex) {
    DisableAudio();
    // The reason is filled in ahead of OnLevelStatus, which shows the failure panel only after its
    // delay.
    if (ReasonBased) SetGameOverReason(reasonIndex);
    PlayEffect(SFX_Elements.LevelFailedSFX);
    StartSequence(OnLevelStatus());
}

void Tov_GameController::PlayEffect(const AudioClipRef& clip) {
    Ref<AudioSource> source = FX_AudioSource->GetComponent<AudioSource>();
    source->PlayOneShot(clip);
}

Sequence Tov_GameController::OnLevelStatus() {
    CancelInvoke();  // stops GameTimer
    GameManager::Instance().PauseTimer();
    Show(SFX_Elements.CountDown, false);
    if (IsLoose()) {
        co_await WaitSeconds(GameLooseDelay);
        Show(Game_Elements.LevelFailed, true);
    } else {
        // The unlock is stored before the wait, so leaving the scene during the delay does not
        // lose it.
        UpdateLevel();
        co_await WaitSeconds(GameWinDelay);
        // The last playable level gets the final panel in place of the usual one, matching
        // NextLevel, which goes no further from there.
        Show(currentLevel == PlayableLevels ? Game_Elements.FinalComplete : Game_Elements.LevelComplete, true);
    }
    // The scene keeps moving in slow motion behind the panel.
    Time::SetTimeScale(kSlowMotionScale);
    // Measured in real time, because game time now runs at kSlowMotionScale and would stretch the
    // delay.
    co_await WaitRealSeconds(kAudioPauseDelay);
    AudioListener::SetPause(true);
}

void Tov_GameController::SetGameOverReason(int reasonIndex) {
    // A bad index is only logged: the reason display stays as it was and the loss still runs to
    // its end.
    if (States.empty() || reasonIndex < 0 || reasonIndex >= static_cast<int>(States.size())) {
        Log::Error("Game over reason for index " + std::to_string(reasonIndex) + " does not exist !");
        return;
    }
    const GameOver& reason = States[static_cast<size_t>(reasonIndex)];
    Show(Game_Elements.ReasonObject, true);
    Game_Elements.GameOverLogo->sprite = reason.Icon;
    Game_Elements.GameOverText->text = reason.Reason;
}

void Tov_GameController::GiveRewards() {
    Level_Data* L = PlayedLevel();
    if (!L || L->RewardLevels.empty()) {
        Log::Error("No rewards have been defined in the inspector !");
        return;
    }
    // Each tier is tried in turn; the test of whether it applies is in CalculateRewardAmount.
    for (size_t i = 0; i < L->RewardLevels.size(); ++i) CalculateRewardAmount(static_cast<int>(i));
}

void Tov_GameController::CalculateRewardAmount(int index) {
    Level_Data* L = PlayedLevel();
    if (!L || index < 0 || index >= static_cast<int>(L->RewardLevels.size())) return;
    const double limit = LimitSeconds(*L);
    // A level without a time limit keeps all of its (no) time: 100 %, not 0/0.
    TimePerct = limit > 0.0 ? static_cast<float>(LevelTime / limit * 100.0) : 100.0f;
    // With a limit of 150 and 50 left, 33.33 is cut to 33, so whole-number tiers such as 0 to 33
    // and 34 to 100 leave no gap between them.
    const int32_t p = Truncate(TimePerct);
    const Reward_Data& tier = L->RewardLevels[static_cast<size_t>(index)];
    // Both ends belong to the tier: with tiers 0 to 50 and 50 to 100, a result of 50 matches both.
    if (p < tier.MinTime || p > tier.MaxTime) return;
    for (size_t j = 0; j < tier.RewardInfo.size(); ++j) {
        reward = tier.RewardInfo[j].RewardAmount;
        Log::Info("Reward # " + std::to_string(j) + "-> " + std::to_string(reward) + " " +
                  RewardTypeName(tier.RewardInfo[j].RewardType));
    }
}

void Tov_GameController::DisableAudio() {
    for (const Ref<SceneObject>& loop : SFX_Elements.BGMusicLoops)
        if (SceneObject* o = loop.Get()) o->SetActive(false);
}

void Tov_GameController::UpdateLevel() {
    SaveData* save = SaveData::Instance.get();
    if (!save) return;
    // The file is written only when the win unlocked a level; winning level 2 again with 4
    // unlocked saves nothing.
    if (save->UnlockAfter(currentLevel)) Tov_SaveLoad::SaveProgress();
}

void Tov_GameController::PauseGame() {
    Time::SetTimeScale(0.0f);
    AudioListener::SetPause(true);
}

void Tov_GameController::ResumeGame() {
    // Returns to normal speed, not to the speed before the pause, so resuming after a level has
    // ended also ends its slow motion.
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
}

void Tov_GameController::ShowLoadingScreen() { Show(Game_Elements.LoadingScreen, true); }

void Tov_GameController::RetryLevel() {
    GameManager::Instance().Retrying = true;
    ShowLoadingScreen();
    // Loads the running scene again; CurrentLevel is unchanged, so SpecifyCurrentLevel picks the
    // same level.
    SceneManager::LoadScene(SceneManager::GetActiveScene()->buildIndex());
}

void Tov_GameController::NextLevel() {
    if (currentLevel == PlayableLevels) return;
    // The new number goes into GameManager, not currentLevel, because SpecifyCurrentLevel reads it
    // from there when a level is set up.
    ++GameManager::Instance().CurrentLevel;
    ShowLoadingScreen();
    SceneManager::LoadScene(SceneName(NextScene));
}

void Tov_GameController::MainMenu() {
    ShowLoadingScreen();
    SceneManager::LoadScene(SceneName(PreviousScene));
}

}  // namespace game
