/*
 * Runs the character choice: it browses a roster one entry at a time, opens or sells locked
 * entries, and leaves for the next scene with the chosen index. Start first brings the lock flags
 * of Players and the saved record into line. After that UpdateUI redraws the screen from current,
 * so browsing and buying change the state first and call it last. PlayLevels, BackBtn and
 * LoadScene share leaving_, which keeps a second scene change from starting while one is under
 * way. Update polls the back key and feeds the loading bar from async.
 */
#include "game_flow/Tov_PlayerSelection.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Tov_PlayerSelection, Component, GS_M(Tov_PlayerSelection, TipsText1),
                  GS_M(Tov_PlayerSelection, UpdateUI), GS_M(Tov_PlayerSelection, Previous),
                  GS_M(Tov_PlayerSelection, Next), GS_M(Tov_PlayerSelection, BuyCurrentPlayerWithCashPrice),
                  GS_M(Tov_PlayerSelection, PlayLevels), GS_M(Tov_PlayerSelection, BackBtn))

namespace {

// Optional elements: a missing one is skipped.
template <typename T>
void Show(const Ref<T>& element, bool on) {
    if (T* e = element.Get()) e->gameObject().SetActive(on);
}
void Show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.Get()) p->SetActive(on);
}
void SetText(const Ref<Text>& t, std::string s) {
    if (Text* p = t.Get()) p->text = std::move(s);
}
void SetFill(const Ref<Image>& bar, float v) {
    if (Image* p = bar.Get()) p->SetFillAmount(v);
}

// Without a loaded record these fall back to a new player's state: no coins and one unlocked
// level.
int32_t Coins() { return SaveData::Instance ? SaveData::Instance->Balance() : 0; }
int32_t UnlockedLevels() { return SaveData::Instance ? SaveData::Instance->UnlockedLevels() : 1; }

}  // namespace

// Null when current lies outside the roster, which includes an empty roster. The pointer leads
// into Players itself, so a write to Locked through it changes the roster.
PlayerAttributes* Tov_PlayerSelection::Shown() {
    if (current < 0 || current >= static_cast<int32_t>(Players.size())) return nullptr;
    return &Players[static_cast<size_t>(current)];
}

void Tov_PlayerSelection::Start() {
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    if (Slider* bar = Selection_UI.FillBar.Get()) bar->SetValue(0.0f);
    Show(Selection_UI.LoadingScreen, false);
    // The roster is read from the live record, so a missing one is loaded too.
    if (!GameManager::Instance().Initialized || !SaveData::Instance) InitializeGame();

    // A record at least as long as the roster supplies the lock flags. An absent or shorter one is
    // replaced by the roster as the scene configured it.
    const auto& saved = SaveData::Instance->players;
    if (saved && saved->size() >= Players.size())
        LocalLoadSavedPlayersData();
    else
        LocalSavePlayersData();

    current = 0;
    if (Players.empty()) {
        Log::Error("The character roster of '" + name() + "' is empty; there is nothing to choose.");
        return;
    }
    UpdateUI();
}

void Tov_PlayerSelection::InitializeGame() { Tov_SaveLoad::InitializeGame(); }

// Entries are matched by position alone and the saved names are not compared, so reordering
// Players would hand one character's lock state to another. Only Locked is taken over; prices and
// stats stay as the scene set them.
void Tov_PlayerSelection::LocalLoadSavedPlayersData() {
    const auto& saved = *SaveData::Instance->players;
    for (size_t i = 0; i < Players.size() && i < saved.size(); ++i) Players[i].Locked = saved[i].Locked;
}

void Tov_PlayerSelection::LocalSavePlayersData() {
    std::vector<PlayerSaveableAttributes> entries;
    entries.reserve(Players.size());
    for (const PlayerAttributes& p : Players) entries.push_back({p.Name, p.Locked});
    SaveData::Instance->players = std::move(entries);
    Tov_SaveLoad::SaveProgress();
}

void Tov_PlayerSelection::UpdateUI() {
    PlayerAttributes* shown = Shown();
    if (!shown) return;
    const Selection_Elements& ui = Selection_UI;
    SetText(ui.availableCashText, std::to_string(Coins()));

    for (size_t i = 0; i < Players.size(); ++i) {
        SceneObject* model = Players[i].PlayerObject.Get();
        if (!model) continue;
        // Hidden models are moved to the spot as well, so each one already stands in place when
        // browsing reaches it.
        if (Transform* spot = vehicleDropPosition.Get()) model->transform().SetPosition(spot->position());
        model->SetActive(static_cast<int32_t>(i) == current);
    }

    // The cast makes this a float division, so a stat at half its full value fills the bar to 0.5.
    SetFill(ui.Speed_Bar, static_cast<float>(shown->Speed) / PlayerAttributes::kFullSpeed);
    SetFill(ui.Handling_Bar, static_cast<float>(shown->Handling) / PlayerAttributes::kFullHandling);
    SetFill(ui.Acceleration_Bar, static_cast<float>(shown->Acceleration) / PlayerAttributes::kFullAcceleration);
    SetText(ui.InfoText, "");

    if (shown->BoughtWithCoins()) {
        if (shown->Locked) {
            Show(ui.PlayLevelsBtn, false);
            Show(ui.lockedIndicator, true);
            Show(ui.buyBtn, true);
            if (Button* buy = ui.buyBtn.Get())
                if (Text* label = buy->GetComponentInChildren<Text>())
                    label->text = "买  <color=white>" + std::to_string(shown->cashPrice) + "</color>";
        } else {
            Show(ui.PlayLevelsBtn, true);
            Show(ui.lockedIndicator, false);
            Show(ui.buyBtn, false);
        }
    } else if (UnlockedLevels() < shown->LevelRequired) {
        // Opens by itself once enough levels are unlocked; the change reaches the file at the
        // next save of the roster.
        shown->Locked = true;
        // Locked is recomputed here only for the character on show. With LevelRequired 4, three
        // unlocked levels keep it locked and show Info, while four take the last branch and open
        // it. PlayLevels reads the flag set here.
        SetText(ui.InfoText, shown->Info);
        Show(ui.lockedIndicator, true);
        Show(ui.PlayLevelsBtn, false);
        Show(ui.buyBtn, false);
    } else {
        shown->Locked = false;
        Show(ui.lockedIndicator, false);
        Show(ui.PlayLevelsBtn, true);
        Show(ui.buyBtn, false);
    }

    // At index 0 only Next can show and at the last index only Previous; a roster of one hides
    // both.
    Show(ui.PrevBtn, current > 0);
    Show(ui.NextBtn, current != static_cast<int32_t>(Players.size()) - 1);
}

void Tov_PlayerSelection::Previous() {
    // The browse buttons are hidden at the ends; a stray call stays inside the roster.
    if (current <= 0) return;
    --current;
    UpdateUI();
}

void Tov_PlayerSelection::Next() {
    if (current >= static_cast<int32_t>(Players.size()) - 1) return;
    ++current;
    UpdateUI();
}

void Tov_PlayerSelection::BuyCurrentPlayerWithCashPrice() {
    PlayerAttributes* shown = Shown();
    // Only a locked coin-bought character is for sale (the buy button is shown for no other).
    if (!shown || !shown->BoughtWithCoins() || !shown->Locked) return;
    SaveData& save = *SaveData::Instance;
    if (save.Balance() < shown->cashPrice) {
        Show(TipsText, true);
        CancelInvoke("TipsText1");  // a second tap keeps the tip up for its full second
        Invoke("TipsText1", kTipSeconds);
        return;
    }
    Log::Info("Current player index: " + std::to_string(current));
    // The clamp keeps a negative price from adding coins: a price of 500 books -500, a price of
    // -50 books 0.
    save.AddCoins(-std::max(shown->cashPrice, 0));
    Tov_SaveLoad::SaveProgress();
    shown->Locked = false;
    // The record is rebuilt from Players, so Locked has to be cleared before this call for the
    // purchase to reach the file.
    LocalSavePlayersData();
    UpdateUI();
}

// Called through Invoke by its string name, so a rename must also change those strings and the
// method table.
void Tov_PlayerSelection::TipsText1() { Show(TipsText, false); }

void Tov_PlayerSelection::Update() {
    if (backKey_.Held()) {
        Button* panelButton = nullptr;
        // List order decides: the first button that is both visible and interactable takes the
        // key, and BackBtn runs only when there is none.
        for (const Ref<Button>& b : BackKeyButtons)
            if (Button* button = b.Get(); button && button->gameObject().activeInHierarchy() && button->interactable) {
                panelButton = button;
                break;
            }
        if (panelButton) {
            panelButton->Click();
            backKey_.Consume();
        } else {
            BackBtn();
        }
    }
    if (async) {
        if (Slider* bar = Selection_UI.FillBar.Get()) {
            const float progress = async->progress();
            bar->SetValue(progress >= kFullAt ? 1.0f : progress);
        }
    }
    // Refreshed every frame, so a balance changed elsewhere shows without a call to UpdateUI.
    SetText(Selection_UI.availableCashText, std::to_string(Coins()));
}

void Tov_PlayerSelection::PlayLevels() {
    if (leaving_) return;
    if (const PlayerAttributes* shown = Shown(); shown && shown->Locked) {
        Log::Warning("Character '" + shown->Name + "' is still locked; it cannot be played.");
        return;
    }
    leaving_ = true;
    // Set before the load starts, because the gameplay scene picks its hero object by this index.
    GameManager::Instance().CurrentPlayer = current;
    const bool freeRoam = StoredSettings::GetMode() == static_cast<int32_t>(GameModes::FreeRoam);
    // Free roam skips NextScene (the level selection).
    StartSequence(LoadScene(SceneName(freeRoam ? Scenes::GamePlay : NextScene)));
}

// The name is taken by value because the coroutine still needs it after the optional pause, when
// the caller's string is gone. During that pause async is not yet set by this call, so the bar
// gets no progress from it.
Sequence Tov_PlayerSelection::LoadScene(std::string sceneName) {
    Show(Selection_UI.LoadingScreen, true);
    if (LoadingSequence) co_await WaitSeconds(kLoadingPause);
    async = SceneManager::LoadSceneAsync(sceneName);
    if (!async) {
        // Not in the build list (logged): give the menu back.
        leaving_ = false;
        Show(Selection_UI.LoadingScreen, false);
        co_return;
    }
    // The wait holds its own shared reference, so the operation outlives any change to the async
    // member.
    std::shared_ptr<AsyncOperation> op = async;
    // A named awaiter: GCC 12 destroys the temporaries of a co_await expression twice.
    Until loaded([op] { return op->isDone(); });
    co_await loaded;
}

void Tov_PlayerSelection::BackBtn() {
    if (leaving_) return;
    const std::string target = SceneName(PreviousScene);
    leaving_ = SceneManager::BuildIndexOf(target) >= 0;  // a missing scene is logged; the menu stays
    SceneManager::LoadScene(target);
}

}  // namespace game
