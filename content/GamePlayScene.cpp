#include "content/GamePlayScene.h"

#include <string>
#include <vector>

#include "content/CityLayout.h"
#include "content/FinishPointTrigger.h"
#include "content/HeroGamePlay.h"  // hero branch: the hero on foot
#include "content/CombatSetup.h"  // combat branch: the hero's gun, rams and enemy cars
#include "content/MenuScenes.h"
#include "content/PresentationLevelIntro.h"  // presentation
#include "content/TransformationSetup.h"  // car branch: the hero's car form
#include "content/UiKit.h"
#include "engine/audio/AudioSource.h"
#include "game_flow/TovDemo.h"
#include "game_flow/Tov_GameController.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// --- The level table as data ---
// Points are street crossings of the city grid (row line i from the north, column line j from the
// west), so spawn and finish points lie on open streets; items sit a little way down a street.

struct Crossing {
    int i, j;
    Vec3 offset{0, 0, 0};
    Vec3 Position() const { return CityLayout::Get().Intersection(i, j) + offset; }
};
struct ObjectiveSpec {
    Crossing at;
    const char* instruction;
};
struct ItemSpec {
    const char* name;
    Crossing at;
    float yaw;
};
struct TierSpec {
    int minTime, maxTime;
    std::vector<Reward_Info> rewards;
};
struct LevelSpec {
    Crossing spawn;
    float spawnYaw;  // degrees; 0 faces north (+Z), 90 east
    std::vector<ItemSpec> items;
    std::vector<ObjectiveSpec> objectives;
    bool timed;
    int minutes, seconds;
    std::vector<TierSpec> tiers;
};

// Untimed levels always finish with all their (no) time left: one tier at 100 %.
std::vector<TierSpec> UntimedTiers(int coins) { return {{100, 100, {{RewardTypes::Coins, coins}}}}; }
// Timed levels pay more the more time is left.
std::vector<TierSpec> TimedTiers(int coins) {
    return {{67, 100, {{RewardTypes::Coins, coins * 2}, {RewardTypes::Other, 1}}},
            {34, 66, {{RewardTypes::Coins, coins}}},
            {0, 33, {{RewardTypes::Coins, coins / 2}}}};
}

const std::vector<LevelSpec>& LevelTable() {
    static const std::vector<LevelSpec> table = {
        {{3, 2}, 90, {{"SupplyCrate", {3, 3, {0, 0, -20}}, 30}},
         {{{3, 4}, "Run east past the tower to the next crossing"},
          {{2, 4}, "Head north to the square"}},
         false, 0, 0, UntimedTiers(100)},
        {{4, 1}, 0, {{"Roadblock", {3, 1, {0, 0, 20}}, 90}, {"SupplyCrate", {2, 2, {18, 0, 0}}, 0}},
         {{{3, 1}, "Get past the roadblock up the avenue"},
          {{2, 2}, "Cross over to the high-rise corner"},
          {{1, 3}, "Reach the cling walls before time runs out"}},
         true, 1, 30, TimedTiers(100)},
        {{5, 5}, 180, {{"SupplyCrate", {6, 5, {-20, 0, 0}}, 45}},
         {{{6, 5}, "Follow the avenue south"},
          {{6, 3}, "Find the stadium"},
          {{7, 4}, "Get round to the stadium gates"}},
         false, 0, 0, UntimedTiers(150)},
        {{2, 6}, 270, {{"Roadblock", {3, 6, {0, 0, 20}}, 0}},
         {{{4, 6}, "Break through to the park"}, {{4, 4}, "Reach the walk-up walls"}},
         true, 2, 0, TimedTiers(150)},
        {{1, 1}, 90, {{"SupplyCrate", {1, 2, {20, 0, 0}}, 0}, {"Roadblock", {1, 4, {-20, 0, 0}}, 90}},
         {{{1, 3}, "Slip along the northern street"},
          {{1, 5}, "Keep going east"},
          {{3, 6}, "Turn south to the cling walls"}},
         true, 2, 30, TimedTiers(200)},
        {{6, 1}, 0, {{"SupplyCrate", {5, 1, {0, 0, -20}}, 0}},
         {{{5, 2}, "Enter the old quarter"},
          {{4, 3}, "Cut across to the square"},
          {{3, 5}, "Pass the tower"},
          {{1, 6}, "Reach the far corner of the city"}},
         false, 0, 0, UntimedTiers(300)},
    };
    return table;
}

SceneObject* Marker(Scene& scene, const std::string& name, Transform& parent, Vec3 position, float yaw) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->transform().SetPositionAndRotation(position, Quat::Euler(0, yaw, 0));
    return o;
}

// --- Sounds ---

SceneObject* MusicLoop(Scene& scene, const std::string& name, AudioClipRef clip, float volume) {
    SceneObject* o = scene.CreateObject(name);
    AudioSource& s = o->AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.loop = true;
    s.volume = volume;
    return o;
}

void BuildSounds(Scene& scene, Tov_GameController& c) {
    SceneObject* sfx = scene.CreateObject("SFXController");
    SceneObject* countDown = scene.CreateObject("CountDown", &sfx->transform());
    AudioSource& tick = countDown->AddComponent<AudioSource>();
    tick.clip = clips::Melody("CountDownTick", {880, 0, 0, 0, 0}, 0.2f, 0.4f);  // one beep a second
    tick.loop = true;
    countDown->SetActive(false);
    c.SFX_Elements.CountDown = countDown;

    c.SFX_Elements.BGMusicLoops = {
        MusicLoop(scene, "BGMusic_City", clips::Melody("CityTheme", {220, 262, 330, 262, 196, 247, 294, 247}, 0.3f), 0.5f),
        MusicLoop(scene, "BGMusic_Traffic", clips::Noise("TrafficHum", 4.0f, 0.1f, 0.15f), 0.3f),
    };
    c.SFX_Elements.LevelCompleteSFX = clips::Melody("LevelComplete", {523, 659, 784, 1046}, 0.15f, 0.5f);
    c.SFX_Elements.LevelFailedSFX = clips::Sweep("LevelFailed", 440, 110, 1.0f, 0.5f);
}

// --- Levels ---

void BuildLevels(Scene& scene, Tov_GameController& c) {
    SceneObject* levels = scene.CreateObject("Levels");
    c.LevelsObject = levels;
    const auto& table = LevelTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const LevelSpec& spec = table[i];
        const std::string n = std::to_string(i + 1);
        SceneObject* root = scene.CreateObject("Level" + n, &levels->transform());
        Level_Data L;
        L.LevelObject = root;
        L.playerSpawnPoint =
            &Marker(scene, "PlayerSpawn", root->transform(), spec.spawn.Position(), spec.spawnYaw)->transform();
        for (const ItemSpec& item : spec.items) {
            SceneObject* obj = scene.CreateObject(item.name, &root->transform());
            SceneObject* point =
                Marker(scene, std::string(item.name) + "Spawn", root->transform(), item.at.Position(), item.yaw);
            L.Items.push_back({obj, &point->transform()});
        }
        for (size_t k = 0; k < spec.objectives.size(); ++k) {
            SceneObject* finish = Marker(scene, "FinishPoint" + std::to_string(k + 1), root->transform(),
                                         spec.objectives[k].at.Position(), 0);
            finish->AddComponent<FinishPointTrigger>().radius = kFinishRadius;
            L.Objectives.push_back({finish, spec.objectives[k].instruction});
        }
        L.isTimeBased = spec.timed;
        L.Minutes = spec.minutes;
        L.Seconds = spec.seconds;
        L.GiveReward = !spec.tiers.empty();
        for (const TierSpec& t : spec.tiers) L.RewardLevels.push_back({t.minTime, t.maxTime, t.rewards});
        // Only the played level comes alive; the controller activates it and destroys the rest.
        root->SetActive(false);
        c.Levels.push_back(std::move(L));
    }
}

// --- UI ---

const Color kDim{0.0f, 0.0f, 0.0f, 0.7f};
const Color kGood{0.35f, 0.95f, 0.45f, 1.0f};
const Color kBad{1.0f, 0.35f, 0.3f, 1.0f};

void BuildHud(Scene& scene, Tov_GameController& c, const Ref<Tov_GameController>& ctrl) {
    SceneObject* hud = MakeCanvas(scene, "HUDCanvas", 0);
    SceneObject* timer = MakeRect(scene, "Timer", hud->transform(), {0.5f, 1.0f}, {0, -50}, {220, 70});
    Image& back = timer->AddComponent<Image>();
    back.sprite = MakeSprite("TimerBack", Sprite::Shape::RoundedRect);
    back.color = {0, 0, 0, 0.5f};
    back.raycastTarget = false;
    c.Game_Elements.Timer = timer;
    Text& timerText = MakeLabel(scene, "TimerText", timer->transform(), "00:00", 40, {0.5f, 0.5f}, {0, 0}, {200, 60});
    timerText.bold = true;
    c.Game_Elements.Timer_txt = &timerText;

    Text& instruction =
        MakeLabel(scene, "InstructionText", hud->transform(), "", 28, {0.0f, 1.0f}, {330, -130}, {600, 60});
    instruction.alignment = TextAnchor::MiddleLeft;
    c.Game_Elements.InstructionText = &instruction;

    MakeButton(scene, "PauseButton", hud->transform(), "II", {1.0f, 1.0f}, {-60, -50}, [ctrl] {
        SceneObject* menu = ctrl->Game_Elements.PauseMenu.Checked();
        menu->SetActive(true);
        ctrl->PauseGame();
    }, {80, 80});
}

SceneObject* ResultPanel(Scene& scene, Transform& parent, const std::string& name, const std::string& title,
                         Color titleColor) {
    SceneObject* panel = MakePanel(scene, name, parent, kDim);
    MakeLabel(scene, "Title", panel->transform(), title, 60, {0.5f, 0.5f}, {0, 200}, {900, 90}, titleColor);
    return panel;
}

void BuildDialogs(Scene& scene, Tov_GameController& c, const Ref<Tov_GameController>& ctrl) {
    SceneObject* canvas = MakeCanvas(scene, "DialogCanvas", 10);
    Transform& root = canvas->transform();
    auto retry = [ctrl] { ctrl->RetryLevel(); };
    auto next = [ctrl] { ctrl->NextLevel(); };
    auto menu = [ctrl] { ctrl->MainMenu(); };

    SceneObject* complete = ResultPanel(scene, root, "LevelComplete", "Level Complete", kGood);
    MakeButton(scene, "NextButton", complete->transform(), "Next Level", {0.5f, 0.5f}, {0, 20}, next);
    MakeButton(scene, "RetryButton", complete->transform(), "Retry", {0.5f, 0.5f}, {-290, 20}, retry);
    MakeButton(scene, "MenuButton", complete->transform(), "Main Menu", {0.5f, 0.5f}, {290, 20}, menu);
    c.Game_Elements.LevelComplete = complete;

    SceneObject* finalPanel = ResultPanel(scene, root, "FinalComplete", "All Levels Complete", kGood);
    MakeLabel(scene, "Message", finalPanel->transform(), "The city is safe. For now.", 32, {0.5f, 0.5f}, {0, 110},
              {900, 50});
    MakeButton(scene, "RetryButton", finalPanel->transform(), "Retry", {0.5f, 0.5f}, {-150, 0}, retry);
    MakeButton(scene, "MenuButton", finalPanel->transform(), "Main Menu", {0.5f, 0.5f}, {150, 0}, menu);
    c.Game_Elements.FinalComplete = finalPanel;

    SceneObject* failed = ResultPanel(scene, root, "LevelFailed", "Level Failed", kBad);
    SceneObject* reason = MakeRect(scene, "ReasonObject", failed->transform(), {0.5f, 0.5f}, {0, 90}, {700, 100});
    SceneObject* logo = MakeRect(scene, "GameOverLogo", reason->transform(), {0.0f, 0.5f}, {50, 0}, {90, 90});
    Image& logoImage = logo->AddComponent<Image>();
    logoImage.raycastTarget = false;
    Text& reasonText = MakeLabel(scene, "GameOverText", reason->transform(), "", 34, {0.5f, 0.5f}, {50, 0},
                                 {580, 90});
    reasonText.alignment = TextAnchor::MiddleLeft;
    reason->SetActive(false);  // shown with a reason only
    MakeButton(scene, "RetryButton", failed->transform(), "Retry", {0.5f, 0.5f}, {-150, -40}, retry);
    MakeButton(scene, "MenuButton", failed->transform(), "Main Menu", {0.5f, 0.5f}, {150, -40}, menu);
    c.Game_Elements.LevelFailed = failed;
    c.Game_Elements.ReasonObject = reason;
    c.Game_Elements.GameOverLogo = &logoImage;
    c.Game_Elements.GameOverText = &reasonText;

    SceneObject* exit = ResultPanel(scene, root, "GameExit", "Leave this level?", Color::White());
    Ref<SceneObject> exitRef = exit;
    MakeButton(scene, "LeaveButton", exit->transform(), "Leave", {0.5f, 0.5f}, {-150, 0}, menu);
    MakeButton(scene, "StayButton", exit->transform(), "Stay", {0.5f, 0.5f}, {150, 0},
               [exitRef] { exitRef->SetActive(false); });
    c.Game_Elements.GameExit = exit;

    SceneObject* help = ResultPanel(scene, root, "HelpScreen", "How to Play", Color::White());
    MakeLabel(scene, "Text", help->transform(),
              "Reach each marked point in turn.\nBeat the clock on timed levels.\nStay alive.", 30, {0.5f, 0.5f},
              {0, 60}, {900, 200});
    Ref<SceneObject> helpRef = help;
    MakeButton(scene, "CloseButton", help->transform(), "Close", {0.5f, 0.5f}, {0, -120},
               [helpRef] { helpRef->SetActive(false); });
    c.Game_Elements.HelpScreen = help;

    SceneObject* pause = ResultPanel(scene, root, "PauseMenu", "Paused", Color::White());
    Ref<SceneObject> pauseRef = pause;
    MakeButton(scene, "ResumeButton", pause->transform(), "Resume", {0.5f, 0.5f}, {0, 80}, [ctrl, pauseRef] {
        pauseRef->SetActive(false);
        ctrl->ResumeGame();
    });
    MakeButton(scene, "HelpButton", pause->transform(), "Help", {0.5f, 0.5f}, {0, -10},
               [helpRef] { helpRef->SetActive(true); });
    MakeButton(scene, "MenuButton", pause->transform(), "Main Menu", {0.5f, 0.5f}, {0, -100}, menu);
    MakeButton(scene, "ExitButton", pause->transform(), "Exit Level", {0.5f, 0.5f}, {0, -190},
               [exitRef] { exitRef->SetActive(true); });
    c.Game_Elements.PauseMenu = pause;

    // Drawn last, over everything.
    SceneObject* loading = MakePanel(scene, "LoadingScreen", root, {0.05f, 0.05f, 0.08f, 1.0f});
    MakeLabel(scene, "Text", loading->transform(), "Loading...", 44, {0.5f, 0.5f}, {0, 0}, {600, 80});
    c.Game_Elements.LoadingScreen = loading;

    // The controller hides the panels when a story level starts; free roam never shows them.
    for (SceneObject* p : {complete, finalPanel, failed, exit, help, pause, loading}) p->SetActive(false);
}

}  // namespace

void BuildGamePlay(Scene& scene) {
    SceneObject* holder = scene.CreateObject("GameController");
    holder->SetTag("GameController");
    Tov_GameController& c = holder->AddComponent<Tov_GameController>();
    holder->AddComponent<TovDemo>();
    Ref<Tov_GameController> ctrl = &c;

    c.PreviousScene = Scenes::MainMenu;
    c.NextScene = Scenes::GamePlay;
    c.PlayableLevels = kPlayableLevels;
    c.ReasonBased = true;
    c.GameWinDelay = 2.0f;
    c.GameLooseDelay = 2.0f;
    c.States = {
        {MakeSprite("TimeUp", Sprite::Shape::Clock, kBad), "Time is up !"},
        {MakeSprite("Destroyed", Sprite::Shape::Skull, kBad), "You have been destroyed !"},
        {MakeSprite("Wrecked", Sprite::Shape::Cross, kBad), "Your car has been wrecked !"},
    };

    BuildSounds(scene, c);
    BuildLevels(scene, c);

    // --- hero branch: the hero's robot on foot, its HUD, and the street and block it starts on ---
    SceneObject* hero = BuildGamePlayHero(scene);
    // Every character of the selection roster plays this one body, skinned by the Manager.
    c.allPlayers.assign(kRosterSize, hero);

    BuildHud(scene, c, ctrl);
    BuildDialogs(scene, c, ctrl);

    // --- car branch: the hero's car form, the transformation, its HUDs and the traffic ---
    HeroForms forms = BuildHeroForms(scene, *hero);

    // --- combat branch: the hero's gun and fists, rams, wrecks and enemy cars ---
    BuildHeroCombat(scene, forms);

    // --- presentation: story level 1's cut-scene, the typed instruction, level 1's tutorial ---
    AddLevelIntro(scene, c);
}

}  // namespace content
