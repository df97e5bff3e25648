#include "content/GamePlayScene.h"

#include <string>
#include <vector>

#include "content/CityBuilder.h"
#include "content/CityLayout.h"
#include "content/CombatSetup.h"  // combat branch: the hero's gun, rams and enemy cars
#include "content/EnemyPlacement.h"
#include "content/FightFeedback.h"
#include "content/GameData.h"
#include "content/GamePlayDialogs.h"
#include "content/GamePlaySounds.h"
#include "content/HeroRobot.h"             // hero branch: the hero on foot
#include "content/Hud.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"
#include "content/PlayedCharacter.h"
#include "content/MenuScenes.h"
#include "content/PresentationLevelIntro.h"  // presentation
#include "content/TransformationSetup.h"    // car branch: the hero's car form
#include "content/TurretTemplates.h"
#include "content/UiKit.h"
#include "enemies/SpwanerAi.h"
#include "game_flow/SceneContract.h"
#include "presentation/AutoType.h"
#include "combat/HeroDamageReceiver.h"
#include "engine/audio/AudioSource.h"
#include "game_flow/TovDemo.h"
#include "game_flow/Tov_GameController.h"

namespace content {

using namespace engine;
using namespace game;
namespace contract = game::contract;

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

}  // namespace

void BuildGamePlay(Scene& scene) {
    // The data files as they are now: an edited level plays from this build on.
    const GameData& data = GameData::Reload();
    // --- the city: streets, buildings, props, sky and sun (static; the navigation mesh) ---
    City city = BuildCity(scene);

    SceneObject* holder = scene.CreateObject("GameController");
    holder->SetTag(contract::kGameControllerTag);
    Tov_GameController& c = holder->AddComponent<Tov_GameController>();
    holder->AddComponent<TovDemo>();
    Ref<Tov_GameController> ctrl = &c;

    c.PreviousScene = Scenes::MainMenu;
    c.NextScene = Scenes::GamePlay;
    c.PlayableLevels = static_cast<int32_t>(data.levels.size());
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
    // --- the story levels: spawn points, items, objectives, countdowns, their enemies ---
    BuildStoryLevels(scene, c);

    // --- hero branch: the robot on foot with its health and HUD, at the city's start ---
    HeroRobot robot = BuildHeroRobot(scene, data.city.HeroStart(), 0.0f, city.wallOrientation);
    SceneObject* hero = robot.robot;
    // Every character of the selection roster plays this one body, painted by the Manager.
    c.allPlayers.assign(kRosterSize, hero);

    BuildHud(scene, c, ctrl);
    BuildGamePlayDialogs(scene, c, ctrl);

    // --- car branch: the Manager, the car form, the transformation, its HUDs and the traffic ---
    HeroForms forms = BuildHeroForms(scene, *hero, robot.hud, nullptr, kTrafficCars);
    forms.manager->LevelKillsCount = StoryKillTargets();
    // The character picked in the selection: its figures in the hero's tuning.
    PlayedCharacter& played = hero->AddComponent<PlayedCharacter>();
    played.Motor = robot.motor;
    played.Car = forms.car.vehicle;

    // --- enemies branch: free roam's spawner, its points and routes (the inner city), on the
    //     Manager's object ---
    const std::vector<EnemySpawnPlacement> arena = FreeRoamArena();
    SpwanerAi& spawner = BuildEnemySpawner(scene, *forms.managerObject, &arena);
    spawner.Enemies = FreeRoamEnemies();
    // Waves come in from beyond the reach of fists and guns, not at the hero's elbow.
    spawner.KeepClearOf = &hero->transform();
    spawner.ClearDistance = kWaveClearDistance;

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

    // --- the HUD's controls and hints, made one layout; the scene's music and sounds ---
    BuildHudControls(scene, robot, forms);
    AddGamePlaySounds(scene, robot, forms);
    AddFightFeedback(scene, robot);
}

}  // namespace content
