#include "game_flow/Tov_LevelSelection.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Text.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Tov_LevelSelection, Component, GS_M(Tov_LevelSelection, BackBtn),
                  GS_M(Tov_LevelSelection, CacheButtons), GS_M(Tov_LevelSelection, LevelsInit))

namespace {

// The level number an object name stands for: the whole name read as a decimal 32-bit integer.
std::optional<int32_t> LevelNumber(const std::string& name) {
    int32_t value = 0;
    const char* end = name.data() + name.size();
    auto [at, error] = std::from_chars(name.data(), end, value);
    if (name.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

// The button's label: the first text below it.
Text* Label(Button& button) { return button.GetComponentInChildren<Text>(); }

void SetButton(Button& button, bool open, const std::string& label) {
    button.interactable = open;
    if (Text* t = Label(button)) t->text = label;
}

}  // namespace

void Tov_LevelSelection::Start() {
    if (FillBar) FillBar->SetFillAmount(0.0f);
    Time::SetTimeScale(1.0f);
    AudioListener::SetPause(false);
    if (LoadingScreen) LoadingScreen->SetActive(false);
    if (!GameManager::Instance().Initialized) InitializeGame();
    CacheButtons();
    LevelsInit();
}

void Tov_LevelSelection::InitializeGame() { Tov_SaveLoad::InitializeGame(); }

void Tov_LevelSelection::CacheButtons() {
    struct Numbered {
        int32_t level;
        Button* button;
    };
    std::vector<Numbered> found;
    for (Button* b : LevelsPanel->GetComponentsInChildren<Button>()) {
        if (std::optional<int32_t> n = LevelNumber(b->name())) {
            found.push_back({*n, b});
        } else {
            // The names are the scene's contract with this list; a stray button must not take a
            // level's place.
            Log::Error("Level button '" + b->name() + "' under '" + LevelsPanel->name() +
                       "' is not named by a level number; it is left out.");
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Numbered& a, const Numbered& b) { return a.level < b.level; });

    LevelButtons.clear();
    Ref<Tov_LevelSelection> self = this;
    for (size_t i = 0; i < found.size(); ++i) {
        Button& b = *found[i].button;
        LevelButtons.emplace_back(&b);
        const int32_t level = static_cast<int32_t>(i) + 1;
        b.onClick.AddListener([self, level] {
            if (Tov_LevelSelection* s = self.Get()) s->PlayLevel(level);
        });
        b.onClick.AddListener([self] {
            if (Tov_LevelSelection* s = self.Get(); s && s->ButtonClick) s->ButtonClick->Play();
        });
    }
}

void Tov_LevelSelection::LevelsInit() {
    const int32_t playable = PlayableLevels;
    if (!Locked) {
        for (size_t i = 0; i < LevelButtons.size(); ++i) {
            Button* b = LevelButtons[i].Get();
            if (!b) continue;
            const int32_t level = static_cast<int32_t>(i) + 1;
            const bool open = static_cast<int32_t>(i) < playable;
            SetButton(*b, open, open ? std::to_string(level) : "");
        }
        return;
    }
    for (const Ref<Button>& r : LevelButtons)
        if (Button* b = r.Get()) SetButton(*b, false, "");
    const int32_t unlocked = SaveData::Instance ? SaveData::Instance->UnlockedLevels() : 1;
    for (size_t i = 0; i < LevelButtons.size(); ++i) {
        Button* b = LevelButtons[i].Get();
        const int32_t index = static_cast<int32_t>(i);
        if (b && index < unlocked && index < playable) SetButton(*b, true, std::to_string(index + 1));
    }
}

void Tov_LevelSelection::Update() {
    if (backKey_.Held() && !leaving_) {
        const std::string target = SceneName(PreviousScene);
        leaving_ = SceneManager::BuildIndexOf(target) >= 0;  // a missing scene is logged; the menu stays
        SceneManager::LoadScene(target);
    }
    if (async && FillBar) {
        const float progress = async->progress();
        FillBar->SetFillAmount(progress >= kFullAt ? 1.0f : barBase_ + (1.0f - barBase_) * progress);
    }
}

void Tov_LevelSelection::PlayLevel(int32_t LevelIndex) {
    if (leaving_) return;
    leaving_ = true;
    GameManager::Instance().CurrentLevel = LevelIndex;
    if (LoadingScreen) LoadingScreen->SetActive(true);
    StartSequence(LevelStart());
}

Sequence Tov_LevelSelection::LevelStart() {
    if (LoadingSequence) {
        // The bar moves through the pause too: a loading screen that stands still looks stuck.
        const float start = Time::time();
        for (float t = 0.0f; t < kLoadingPause; t = Time::time() - start) {
            if (FillBar) FillBar->SetFillAmount(kPauseShare * t / kLoadingPause);
            co_await NextFrame();
        }
        barBase_ = kPauseShare;
    }
    async = SceneManager::LoadSceneAsync(SceneName(NextScene));
    if (!async) {
        // The scene is not in the build list (logged): give the menu back instead of a loading
        // screen that never ends.
        leaving_ = false;
        if (LoadingScreen) LoadingScreen->SetActive(false);
        co_return;
    }
    // A named awaiter: GCC 12 destroys the temporaries of a co_await expression twice.
    Until loaded = Loaded(async);
    co_await loaded;
}

void Tov_LevelSelection::BackBtn() {
    if (leaving_) return;
    leaving_ = true;
    Settings::SetInt(StoredSettings::SHOW_GARAGE, 1);  // saved as it changes
    StartSequence(GoBack());
}

Sequence Tov_LevelSelection::GoBack() {
    async = SceneManager::LoadSceneAsync(SceneName(PreviousScene));
    if (!async) {
        leaving_ = false;  // not in the build list (logged); the menu stays usable
        co_return;
    }
    Until loaded = Loaded(async);
    co_await loaded;
}

Until Tov_LevelSelection::Loaded(std::shared_ptr<AsyncOperation> op) {
    return Until([op] { return !op || op->isDone(); });
}

}  // namespace game
