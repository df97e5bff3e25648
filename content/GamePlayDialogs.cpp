/*
 * Builds seven panels on one canvas: three results, the pause menu, help, the leave question and
 * the loading screen. Each panel is stored in the controller's Game_Elements and all are left
 * inactive. Buttons either call the controller through a captured Ref or switch a panel on or off
 * themselves. Panels are created in drawing order, so a button whose panel comes later gets its
 * listener once that panel exists.
 */
#include "content/GamePlayDialogs.h"

#include <string>

#include "content/DevicePrompt.h"
#include "content/ReplaySaveButton.h"
#include "content/UiKit.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

const Color kDim{0.0f, 0.0f, 0.0f, 0.7f};
const Color kWindow{0.07f, 0.09f, 0.14f, 1.0f};  // opaque: nothing shows through a window
const Color kGood{0.35f, 0.95f, 0.45f, 1.0f};
const Color kBad{1.0f, 0.35f, 0.3f, 1.0f};
// The faces of buttons that need to stand out from the default: kQuiet for opening the leave
// question, kDanger for really leaving, kGo for the way onward.
const Color kQuiet{0.30f, 0.34f, 0.45f, 1.0f};
const Color kDanger{0.70f, 0.20f, 0.20f, 1.0f};
const Color kGo{0.18f, 0.62f, 0.32f, 1.0f};
const Color kNote{0.78f, 0.82f, 0.9f, 1.0f};

// The panels' windows, in reference pixels: wide for the result panels, narrow for the menu.
const Vec2 kResultWindow{880, 420};
const Vec2 kPauseWindow{440, 440};  // clear of the kill counter above it
const Vec2 kExitWindow{700, 320};
const Vec2 kHelpWindow{1060, 500};

// A button without an Image on its own object keeps its look.
void Tint(Button& b, Color c) {
    if (Image* face = b.GetComponent<Image>()) face->color = c;
}

// A full-screen panel that dims the game and takes every click, with a window in the middle.
// The window is the panel's first child, so everything added after it is drawn on it.
SceneObject* Panel(Scene& scene, Transform& parent, const std::string& name, Vec2 window) {
    SceneObject* panel = MakePanel(scene, name, parent, kDim);
    SceneObject* box = MakeRect(scene, "Window", panel->transform(), {0.5f, 0.5f}, {0, 0}, window);
    Image& face = box->AddComponent<Image>();
    face.sprite = MakeSprite("DialogWindow", Sprite::Shape::RoundedRect);
    face.color = kWindow;
    // The panel is returned, not the window, so callers switch off dimming and content together.
    // The window sits at the panel's centre, so offsets from {0.5, 0.5} are also offsets from the
    // middle of the window.
    return panel;
}

// `y` is the height of the title's centre above the panel's centre, so it has to follow the
// window's height: in the 420 high result window, 150 puts the 76 high title between 112 and 188,
// under the top edge at 210.
Text& Title(Scene& scene, SceneObject& panel, const std::string& title, Color color, float y) {
    Text& t = MakeLabel(scene, "Title", panel.transform(), title, 56, {0.5f, 0.5f}, {0, y}, {820, 76}, color);
    t.bold = true;
    return t;
}

}  // namespace

// `c` is used only while building, to store the panels. The button callbacks run long after this
// returns, so they each hold a copy of `ctrl` instead.
void BuildGamePlayDialogs(Scene& scene, Tov_GameController& c, const Ref<Tov_GameController>& ctrl) {
    SceneObject* canvas = MakeCanvas(scene, "DialogCanvas", 10);
    Transform& root = canvas->transform();
    auto retry = [ctrl] { ctrl->RetryLevel(); };
    auto next = [ctrl] { ctrl->NextLevel(); };
    auto menu = [ctrl] { ctrl->MainMenu(); };

    // --- Result panels: the title, what was won or why it was lost, and the ways on ---
    SceneObject* complete = Panel(scene, root, "LevelComplete", kResultWindow);
    Title(scene, *complete, "Level Complete", kGood, 150);
    MakeButton(scene, "RetryButton", complete->transform(), "Retry", {0.5f, 0.5f}, {-290, -110}, retry);
    Button& nextButton =
        MakeButton(scene, "NextButton", complete->transform(), "Next Level", {0.5f, 0.5f}, {0, -110}, next);
    // Next is the only tinted button here, which marks it as the main way on; Retry takes that
    // part on the failed panel.
    Tint(nextButton, kGo);
    MakeButton(scene, "MenuButton", complete->transform(), "Main Menu", {0.5f, 0.5f}, {290, -110}, menu);
    c.Game_Elements.LevelComplete = complete;

    // Shown in place of a way forward: this panel has a message but no Next button, so two buttons
    // share the row.
    SceneObject* finalPanel = Panel(scene, root, "FinalComplete", kResultWindow);
    Title(scene, *finalPanel, "All Levels Complete", kGood, 150);
    MakeLabel(scene, "Message", finalPanel->transform(), "The city is safe. For now.", 30, {0.5f, 0.5f}, {0, 85},
              {800, 46}, kNote);
    MakeButton(scene, "RetryButton", finalPanel->transform(), "Retry", {0.5f, 0.5f}, {-150, -110}, retry);
    MakeButton(scene, "MenuButton", finalPanel->transform(), "Main Menu", {0.5f, 0.5f}, {150, -110}, menu);
    c.Game_Elements.FinalComplete = finalPanel;

    SceneObject* failed = Panel(scene, root, "LevelFailed", kResultWindow);
    Title(scene, *failed, "Level Failed", kBad, 150);
    // A row 760 wide for the logo and the words. The logo, anchored to the left end, covers 10 to
    // 90; the text, 600 wide and 60 right of the middle, covers 140 to 740, so the two never
    // overlap.
    SceneObject* reason = MakeRect(scene, "ReasonObject", failed->transform(), {0.5f, 0.5f}, {0, 35}, {760, 100});
    SceneObject* logo = MakeRect(scene, "GameOverLogo", reason->transform(), {0.0f, 0.5f}, {50, 0}, {80, 80});
    Image& logoImage = logo->AddComponent<Image>();
    logoImage.raycastTarget = false;
    Text& reasonText =
        MakeLabel(scene, "GameOverText", reason->transform(), "", 32, {0.5f, 0.5f}, {60, 0}, {600, 90});
    reasonText.alignment = TextAnchor::MiddleLeft;
    reason->SetActive(false);  // shown with a reason only
    Button& again = MakeButton(scene, "RetryButton", failed->transform(), "Retry", {0.5f, 0.5f}, {-150, -110}, retry);
    Tint(again, kGo);
    MakeButton(scene, "MenuButton", failed->transform(), "Main Menu", {0.5f, 0.5f}, {150, -110}, menu);
    c.Game_Elements.LevelFailed = failed;
    c.Game_Elements.ReasonObject = reason;
    // The logo has no sprite and the text no words yet, so the controller is given the components
    // themselves as well as the row that holds them.
    c.Game_Elements.GameOverLogo = &logoImage;
    c.Game_Elements.GameOverText = &reasonText;

    // --- The pause menu, then what it opens: drawn after it, so over it ---
    SceneObject* pause = Panel(scene, root, "PauseMenu", kPauseWindow);
    Title(scene, *pause, "Paused", Color::White(), 170);
    Ref<SceneObject> pauseRef = pause;
    // Undoes what the HUD's pause button does, which shows this menu and calls PauseGame. Hiding
    // the menu without ResumeGame would leave the game paused with no menu on screen.
    Button& resume = MakeButton(scene, "ResumeButton", pause->transform(), "Resume", {0.5f, 0.5f}, {0, 85},
                                [ctrl, pauseRef] {
                                    pauseRef->SetActive(false);
                                    ctrl->ResumeGame();
                                });
    Tint(resume, kGo);
    // The menu's rows are 80 apart, from 85 down to -155.
    MakeButton(scene, "RetryButton", pause->transform(), "Retry", {0.5f, 0.5f}, {0, 5}, retry);
    // Help shares its row with saving the run played so far as a replay.
    Button& helpButton =
        MakeButton(scene, "HelpButton", pause->transform(), "Help", {0.5f, 0.5f}, {-105, -75}, nullptr, {200, 70});
    // Two buttons 200 wide at -105 and 105 cover -205 to -5 and 5 to 205: a gap of 10 between
    // them, and 15 left to each side of the 440 wide window.
    BuildReplaySaveButton(scene, pause->transform(), {105, -75}, {200, 70});
    // Created without an action, like Help above, because the panel it opens is not built yet.
    Button& exitButton =
        MakeButton(scene, "ExitButton", pause->transform(), "Exit Level", {0.5f, 0.5f}, {0, -155}, nullptr);
    Tint(exitButton, kQuiet);
    c.Game_Elements.PauseMenu = pause;

    SceneObject* help = Panel(scene, root, "HelpScreen", kHelpWindow);
    Title(scene, *help, "How to Play", Color::White(), 190);
    // The opening shared by all three help texts; its blank line sets it apart from the controls.
    const std::string goal =
        "Beat the robots at the red beacon, then reach each blue one in turn; beat the clock on timed "
        "levels and stay alive. Change into the car to go far, and ram the traffic at speed.\n\n";
    Text& helpText = MakeLabel(scene, "Text", help->transform(), "", 24, {0.5f, 0.5f}, {0, 20}, {980, 280});
    helpText.lineSpacing = 1.1f;
    // The label is created empty and gets its words through the prompt. The three texts are, in
    // order, for keyboard and mouse, for a gamepad and for touch; a change to the controls has to
    // be made in each.
    AddPrompt(helpText,
              {goal + "W walks, A and D turn, S turns you round, Shift runs, the mouse looks around.\n"
                      "Space jumps, F punches, C crouches, hold Q in the air to swing on the web line.\n"
                      "Z or the right mouse button aims, a click fires. T changes into the car and back.",
               goal + "The left stick moves (pull back to turn round), the right stick looks around.\n"
                      "A jumps, X punches, B crouches, hold RB in the air to swing on the web line.\n"
                      "The left trigger aims, the right trigger fires. Y changes into the car and back.",
               goal + "Move with the stick on the left and drag on the right side to look around.\n"
                      "Tap Jump to leap, Aim and then Fire to shoot, and CAR to change into the car."});
    Ref<SceneObject> helpRef = help;
    // Only hides the help. The pause menu was never switched off, so it is there again underneath,
    // and the game stays paused because ResumeGame is not called.
    MakeButton(scene, "CloseButton", help->transform(), "Close", {0.5f, 0.5f}, {0, -190},
               [helpRef] { helpRef->SetActive(false); });
    c.Game_Elements.HelpScreen = help;

    SceneObject* exit = Panel(scene, root, "GameExit", kExitWindow);
    Title(scene, *exit, "Leave this level?", Color::White(), 90);
    MakeLabel(scene, "Message", exit->transform(), "What you did in this level is lost.", 26, {0.5f, 0.5f}, {0, 25},
              {640, 40}, kNote);
    Ref<SceneObject> exitRef = exit;
    // Takes the same path as the Main Menu buttons of the result panels; the question stands only
    // here, where a level is still being played.
    Button& leave = MakeButton(scene, "LeaveButton", exit->transform(), "Leave", {0.5f, 0.5f}, {-150, -85}, menu);
    Tint(leave, kDanger);
    // Staying returns to the pause menu, not straight to the game.
    MakeButton(scene, "StayButton", exit->transform(), "Stay", {0.5f, 0.5f}, {150, -85},
               [exitRef] { exitRef->SetActive(false); });
    c.Game_Elements.GameExit = exit;

    // Both panels exist now, so the two pause menu buttons can be given their actions. Neither
    // hides the menu, which is what lets Close and Stay simply uncover it.
    helpButton.onClick.AddListener([helpRef] { helpRef->SetActive(true); });
    exitButton.onClick.AddListener([exitRef] { exitRef->SetActive(true); });

    // Drawn last, over everything.
    SceneObject* loading = MakePanel(scene, "LoadingScreen", root, {0.05f, 0.05f, 0.08f, 1.0f});
    // The loading panel has a plain opaque backdrop and no window or buttons, so it hides the
    // scene completely and offers nothing to click.
    MakeLabel(scene, "Text", loading->transform(), "Loading...", 44, {0.5f, 0.5f}, {0, 0}, {600, 80});
    c.Game_Elements.LoadingScreen = loading;

    // The controller hides the panels when a story level starts; free roam never shows them.
    for (SceneObject* p : {complete, finalPanel, failed, pause, help, exit, loading}) p->SetActive(false);
}

}  // namespace content
