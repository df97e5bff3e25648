#include "content/PresentationLevelIntro.h"

#include <cmath>

#include "content/CityLayout.h"
#include "content/DevicePrompt.h"
#include "content/GamePlayScene.h"
#include "content/UiKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game_flow/Tov_GameController.h"
#include "presentation/AutoType.h"
#include "presentation/CutSceneFlight.h"
#include "presentation/CutScenePlay.h"
#include "presentation/GameTutorial.h"
#include "presentation/IntroGate.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

const Color kPanelTint{0.02f, 0.04f, 0.08f, 0.78f};
const Color kAccent{1.0f, 0.82f, 0.25f, 1.0f};
// Draw order: the tutorial over the HUD, the instruction panel over both.
constexpr int kTutorialSorting = 4;
constexpr int kInstructionSorting = 5;
// Where the tutorial's messages show, and their size.
const Vec2 kTutorialAt{-75, 150};
const Vec2 kTutorialSize{620, 190};
// The cut-scene camera draws over whatever camera the level has.
constexpr float kCutSceneCameraDepth = 50.0f;

// A wide sweep around the city centre, coming down toward the hero's start.
std::vector<Vec3> FlightPath(const CityLayout& city) {
    const Vec3 centre = city.HeroStart();
    const float r = city.halfExtent();
    std::vector<Vec3> path;
    constexpr int kTurns = 6;
    for (int k = 0; k <= kTurns; ++k) {
        const float a = kPi * 1.25f * static_cast<float>(k) / kTurns;  // a bit over half a circle
        const float reach = r * (1.1f - 0.75f * static_cast<float>(k) / kTurns);
        const float height = 120.0f - 90.0f * static_cast<float>(k) / kTurns;
        path.push_back(centre + Vec3{std::sin(a) * reach, height, -std::cos(a) * reach});
    }
    return path;
}

CutScenePlay* BuildCutScene(Scene& scene, SceneObject& project) {
    SceneObject* cut = scene.CreateObject(kCutSceneName);
    SceneObject* camObj = scene.CreateObject("CutSceneCamera", &cut->transform());
    Camera& cam = camObj->AddComponent<Camera>();
    cam.depth = kCutSceneCameraDepth;
    cam.fieldOfView = 50.0f;
    CutSceneFlight& flight = camObj->AddComponent<CutSceneFlight>();
    const CityLayout& city = CityLayout::Get();
    flight.points = FlightPath(city);
    flight.lookAt = city.HeroStart();
    flight.duration = kCutSceneSeconds;

    SceneObject* soundObj = scene.CreateObject("CutSceneSound", &cut->transform());
    AudioSource& sound = soundObj->AddComponent<AudioSource>();
    sound.playOnAwake = false;
    sound.volume = 0.6f;
    // A rising theme over the whole flight.
    sound.clip = clips::Melody("CutSceneTheme",
                               {196, 247, 294, 392, 330, 392, 494, 587, 523, 659, 784, 0, 784}, 0.55f, 0.35f);
    cut->SetActive(false);

    SceneObject* holder = scene.CreateObject(kCutScenePlayName);
    CutScenePlay& play = holder->AddComponent<CutScenePlay>();
    play.CuTscene = cut;
    play.Project = &project;
    play.Wait = kCutSceneSeconds;
    play.Source = &sound;
    play.SoundWait = kCutSceneSoundDelay;
    return &play;
}

AutoType* BuildInstructionPanel(Scene& scene, SceneObject& project) {
    SceneObject* canvas = MakeCanvas(scene, "InstructionCanvas", kInstructionSorting);
    canvas->transform().SetParent(&project.transform());
    // Between the HUD's top rows and its bottom controls.
    SceneObject* panel =
        MakeRect(scene, kInstructionPanelName, canvas->transform(), {0.5f, 0.5f}, {0, 20}, {860, 250});
    Image& back = panel->AddComponent<Image>();
    back.sprite = MakeSprite("InstructionBack", Sprite::Shape::RoundedRect);
    back.color = kPanelTint;
    MakeLabel(scene, "Title", panel->transform(), "Mission", 40, {0.5f, 1.0f}, {0, -36}, {800, 56}, kAccent)
        .bold = true;
    Text& text =
        MakeLabel(scene, "InstructionText", panel->transform(), "", 30, {0.5f, 0.5f}, {0, 12}, {820, 90});

    AutoType& type = panel->AddComponent<AutoType>();
    Ref<AutoType> typeRef = &type;
    Button& ok = MakeButton(scene, "OkButton", panel->transform(), "OK", {0.5f, 0.0f}, {0, 42},
                            [typeRef] { typeRef->OnOKButton(); }, {240, 64});
    AddPrompt(*ok.GetComponentInChildren<Text>(true), {"OK  [Enter]", "OK  (Start)", "OK"});
    ok.gameObject().SetActive(false);

    type.letterPause = kInstructionLetterPause;
    type.insTructionText = &text;
    type.okBtn = &ok.gameObject();
    type.InstructionPanel = panel;
    return &type;
}

GameTutorial* BuildTutorial(Scene& scene, SceneObject& project, Tov_GameController& controller) {
    if (controller.Levels.empty() || !controller.Levels.front().LevelObject) {
        Log::Error("The gameplay scene has no level 1 for the tutorial.");
        return nullptr;
    }
    Level_Data& level1 = controller.Levels.front();

    SceneObject* canvas = MakeCanvas(scene, "TutorialCanvas", kTutorialSorting);
    canvas->transform().SetParent(&project.transform());
    // Bottom centre, left of the HUD's controls (car, aim and fire buttons) and clear of the
    // crosshair, so the player can try what a message says while reading it.
    SceneObject* panel = MakeRect(scene, "TutorialPanel", canvas->transform(), {0.5f, 0.0f}, kTutorialAt, kTutorialSize);
    Image& back = panel->AddComponent<Image>();
    back.sprite = MakeSprite("TutorialBack", Sprite::Shape::RoundedRect);
    back.color = kPanelTint;
    panel->SetActive(false);
    Ref<GameTutorial> skipRef;  // set below, once the walk exists, so other levels and free roam lose it with their level content.
    SceneObject* holder = scene.CreateObject(kTutorialName, &level1.LevelObject->transform());
    // Where level 1's first walk begins, so the task sits on the streets like the others.
    if (!level1.Objectives.empty())
        if (SceneObject* first = level1.Objectives.front().FinishPoint.Get())
            holder->transform().SetPosition(first->transform().position());
    GameTutorial& tutorial = holder->AddComponent<GameTutorial>();
    Ref<GameTutorial> tutorialRef = &tutorial;
    tutorial.MsgPanel = panel;
    // Beside the panel's left end, clear of the briefing above: the walk can be left at any
    // message (Tab does it too).
    Button& skip = MakeButton(scene, kTutorialSkipName, panel->transform(), "Skip", {0.0f, 0.5f}, {-125, 0},
                              [tutorialRef] { tutorialRef->Skip(); }, {220, 56});
    AddPrompt(*skip.GetComponentInChildren<Text>(true), {"Skip  [Tab]", "Skip", "Skip"});
    const auto& texts = TutorialMessages();
    const auto& keys = TutorialMessagesForKeys();
    const auto& pad = TutorialMessagesForController();
    for (size_t i = 0; i < texts.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        SceneObject* msg = MakeRect(scene, "TutorialMessage" + std::to_string(number), canvas->transform(),
                                    {0.5f, 0.0f}, kTutorialAt, kTutorialSize);
        Text& text = MakeLabel(scene, "Text", msg->transform(), texts[i], 24, {0.5f, 0.5f}, {0, 30},
                               {kTutorialSize.x - 40, 110});
        AddPrompt(text, {keys.at(i), pad.at(i), texts[i]});
        const bool last = number == static_cast<int>(texts.size());
        const std::string caption = last ? "Got it" : "Next";
        Button& next = MakeButton(scene, "NextButton", msg->transform(), caption, {0.5f, 0.0f}, {0, 40},
                                  [tutorialRef, number] { tutorialRef->ShowInstruction(number); }, {260, 56});
        AddPrompt(*next.GetComponentInChildren<Text>(true), {caption + "  [Enter]", caption + "  (Start)", caption});
        msg->SetActive(false);
        tutorial.Instruction.emplace_back(msg);
    }
    // Level 1's first task: the controller switches it on when the level starts and reads its
    // end from GameManager.TaskComplete.
    level1.Objectives.insert(level1.Objectives.begin(), Objectives_Info{holder, "Finish the tutorial"});
    return &tutorial;
}

}  // namespace

const std::vector<std::string>& TutorialMessages() {
    static const std::vector<std::string> texts = {
        "Move with the stick on the left. Drag on the right side to look around.",
        "Tap Jump to leap. Swing on your web line and cling to the walls you reach.",
        "Tap Punch up close; from afar, tap Aim, then Fire to stop the robots that attack the city.",
    };
    return texts;
}

const std::vector<std::string>& TutorialMessagesForKeys() {
    static const std::vector<std::string> texts = {
        "W walks, A and D turn, S turns you round. Move the mouse to look around.",
        "Press Space to leap. In the air, hold Q to swing on your web line and cling to the walls you reach.",
        "Press F to punch up close; from afar, press Z or the right mouse button to aim, then click to stop the robots that attack the city.",
    };
    return texts;
}

const std::vector<std::string>& TutorialMessagesForController() {
    static const std::vector<std::string> texts = {
        "Move with the left stick. Look around with the right stick.",
        "Press A to leap. In the air, hold RB to swing on your web line and cling to the walls you reach.",
        "Press X to punch up close; from afar, pull the left trigger to aim, then the right trigger to stop the robots that attack the city.",
    };
    return texts;
}

void AddLevelIntro(Scene& scene, Tov_GameController& controller) {
    SceneObject* project = scene.CreateObject(kIntroProjectName);
    if (SceneObject* hud = scene.Find("HUDCanvas")) hud->transform().SetParent(&project->transform());
    AutoType* briefing = BuildInstructionPanel(scene, *project);
    GameTutorial* tutorial = BuildTutorial(scene, *project, controller);
    // Hidden until the cut-scene (or, in every other start, its component at once) reveals it.
    project->SetActive(false);
    CutScenePlay* cut = BuildCutScene(scene, *project);

    IntroGate& gate = scene.CreateObject(kIntroGateName)->AddComponent<IntroGate>();
    gate.CutScene = cut;
    gate.Briefing = briefing;
    gate.Tutorial = tutorial;
}

}  // namespace content
