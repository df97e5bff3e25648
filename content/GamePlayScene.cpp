#include "content/GamePlayScene.h"

#include <string>
#include <vector>

#include "content/CityBuilder.h"
#include "content/CityLayout.h"
#include "content/CombatSetup.h"  // combat branch: the hero's gun, rams and enemy cars
#include "content/EnemyPlacement.h"
#include "content/HeroRobot.h"             // hero branch: the hero on foot
#include "content/Hud.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"
#include "content/MenuScenes.h"
#include "content/PresentationLevelIntro.h"  // presentation
#include "content/ReplaySaveButton.h"
#include "content/TransformationSetup.h"    // car branch: the hero's car form
#include "content/TurretTemplates.h"
#include "content/UiKit.h"
#include "presentation/AutoType.h"
#include "combat/HeroDamageReceiver.h"
#include "engine/audio/AudioSource.h"
#include "game_flow/TovDemo.h"
#include "game_flow/Tov_GameController.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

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
        MakeLabel(scene, "ObjectiveText", hud->transform(), "", 28, {0.0f, 1.0f}, {330, -130}, {600, 60});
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
              "Beat the robots at the red beacon, then reach each blue one in turn.\n"
              "Beat the clock on timed levels. Stay alive.\n"
              "Change into the car to go far, and ram the traffic at speed.\n"
              "W A S D move, Shift run, Space jump, F punch, Z aim, click fire.",
              26, {0.5f, 0.5f}, {0, 50}, {1000, 220});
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
    BuildReplaySaveButton(scene, pause->transform(), {0, -280});  // replays: keeps the run played so far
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
    // --- the city: streets, buildings, props, sky and sun (static; the navigation mesh) ---
    City city = BuildCity(scene);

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
        // Reason 0 is the only one reported: by the countdown and by the hero's empty health bar.
        {MakeSprite("TimeUp", Sprite::Shape::Clock, kBad), "Out of time or out of health !"},
        {MakeSprite("Destroyed", Sprite::Shape::Skull, kBad), "You have been destroyed !"},
        {MakeSprite("Wrecked", Sprite::Shape::Cross, kBad), "Your car has been wrecked !"},
    };

    BuildSounds(scene, c);
    // --- the six story levels: spawn points, items, objectives, countdowns, their enemies ---
    BuildStoryLevels(scene, c);

    // --- hero branch: the robot on foot with its health and HUD, at the city's start ---
    HeroRobot robot = BuildHeroRobot(scene, CityLayout::Get().HeroStart(), 0.0f, city.wallOrientation);
    SceneObject* hero = robot.robot;
    // Every character of the selection roster plays this one body, painted by the Manager.
    c.allPlayers.assign(kRosterSize, hero);

    BuildHud(scene, c, ctrl);
    BuildDialogs(scene, c, ctrl);

    // --- car branch: the Manager, the car form, the transformation, its HUDs and the traffic ---
    HeroForms forms = BuildHeroForms(scene, *hero, robot.hud, nullptr, kTrafficCars);
    forms.manager->LevelKillsCount = StoryKillTargets();

    // --- enemies branch: free roam's spawner, its points and routes (the inner city), on the
    //     Manager's object ---
    BuildEnemySpawner(scene, *forms.managerObject, &FreeRoamArena()).Enemies = FreeRoamEnemies();

    // --- enemies branch: blows, lasers and dives by name, and the weapon kit's hooks, reach the
    //     hero's one health pool in either form ---
    hero->AddComponent<HeroDamageReceiver>();
    if (forms.car.car) forms.car.car->AddComponent<HeroDamageReceiver>();

    // --- combat branch: the hero's gun and fists, rams, wrecks and enemy cars (free roam only) ---
    HeroCombat combat = BuildHeroCombat(scene, forms);
    KeepForFreeRoam(scene, combat.enemyCars);

    // --- presentation: rooftop turrets; story level 1's cut-scene, typed briefings, tutorial ---
    PlaceRooftopTurrets(scene, kRooftopTurrets);
    AddLevelIntro(scene, c);
    if (auto* typer = scene.FindObjectOfType<AutoType>(true)) typer->Instruction = StoryBriefings();

    // --- the HUD's controls and hints, made one layout ---
    BuildHudControls(scene, robot, forms);
}

}  // namespace content
