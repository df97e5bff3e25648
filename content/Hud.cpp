#include "content/Hud.h"

#include <string>

#include "content/DevicePrompt.h"
#include "content/LossReasonText.h"
#include "content/TouchHud.h"
#include "content/UiKit.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game_flow/SceneContract.h"
#include "hero/aimNshoot.h"

namespace content {

using namespace engine;
using namespace game;
namespace contract = game::contract;

namespace {

// The mouse (or a swipe) turns the hero at all times, not only while aiming; the look is
// smoothed over a few frames, not over seconds.
constexpr float kLookLerpSpeed = 24.0f;
constexpr float kLookSensitivity = 20.0f;
constexpr float kAimLookSensitivity = 10.0f;

const Color kHintBack{0.0f, 0.0f, 0.0f, 0.55f};

// `name` below `root` when given, else anywhere in the scene.
UIRect* RectOf(Scene& scene, const char* name, SceneObject* root = nullptr) {
    SceneObject* o = nullptr;
    if (root) {
        if (Transform* t = root->transform().Find(name)) o = &t->gameObject();
    } else {
        o = scene.FindIncludingInactive(name);
    }
    return o ? o->GetComponent<UIRect>() : nullptr;
}

// Moves an element to its place in the layout: anchored at `anchor`, centre `offset` away.
void Place(Scene& scene, const char* name, Vec2 anchor, Vec2 offset, SceneObject* root = nullptr) {
    if (UIRect* r = RectOf(scene, name, root)) {
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = offset;
    }
}

// The caption of the button `name` below `root` names its key on the device in use.
void PromptOnButton(Scene& scene, SceneObject* root, const char* name, PromptText wording) {
    UIRect* r = RectOf(scene, name, root);
    Text* caption = r ? r->GetComponentInChildren<Text>(true) : nullptr;
    if (caption) AddPrompt(*caption, std::move(wording));
}

Button* ButtonOf(SceneObject* o) { return o ? o->GetComponent<Button>() : nullptr; }

// The device's wording of the bottom line of controls (touch shows its controls on screen).
const PromptText kKeyHintText{
    "W walk   A D turn   S turn round   Shift run   Space jump   F punch   C crouch   Q web   "
    "Mouse look   Z aim   Click fire   T car   Esc pause",
    "Left stick move   Right stick look   A jump   X punch   B crouch   RB web   LT aim   RT fire   "
    "Y car   Back pause",
    ""};

}  // namespace

void BuildHudControls(Scene& scene, const HeroRobot& robot, const HeroForms& forms) {
    // --- The robot's controls, bottom right: aim in the corner, the car button beside it, where
    //     the gun's fire button shows while aiming (the car button hides then) ---
    if (robot.hud) {
        Transform& root = robot.hud->transform();
        Place(scene, "AimButton", {1.0f, 0.0f}, {-120, 260}, robot.hud);
        Place(scene, hud::kTransformButton, {1.0f, 0.0f}, {-290, 140}, robot.hud);
        if (robot.aimButton) {
            Text& label = MakeLabel(scene, "AimLabel", robot.aimButton->transform(), "", 24, {0.5f, 0.5f}, {0, 0},
                                    {104, 60});
            label.bold = true;
            AddPrompt(label, {"AIM\nZ", "AIM\nLT", "AIM"});
        }
        PromptOnButton(scene, robot.hud, hud::kTransformButton, {"CAR  [T]", "CAR  (Y)", "CAR"});
        if (Transform* aimHud = root.Find("AimControls")) {
            PromptOnButton(scene, &aimHud->gameObject(), "FireButton", {"FIRE\nclick", "FIRE\nRT", "FIRE"});
            // The magazine over the fire button, clear of the bottom line.
            Place(scene, "Magazine", {1.0f, 0.0f}, {-290, 245}, &aimHud->gameObject());
        }

        // The controls of the device in use, along the bottom edge on a backdrop.
        SceneObject* back = MakeRect(scene, "KeyHintsBack", root, {0.5f, 0.0f}, {0, 18}, {0, 30});
        UIRect& backRect = *back->GetComponent<UIRect>();
        backRect.anchorMin = {0.0f, 0.0f};
        backRect.anchorMax = {1.0f, 0.0f};
        backRect.sizeDelta = {-40, 30};  // the width of the screen less a margin
        Image& backImage = back->AddComponent<Image>();
        backImage.sprite = MakeSprite("KeyHintsBack", Sprite::Shape::RoundedRect);
        backImage.color = kHintBack;
        backImage.raycastTarget = false;
        Text& hints = MakeLabel(scene, hud::kKeyHints, back->transform(), "", 16, {0.5f, 0.5f}, {0, 0}, {0, 26},
                                {1, 1, 1, 0.85f});
        UIRect& hintsRect = *hints.GetComponent<UIRect>();
        hintsRect.anchorMin = {0.0f, 0.5f};
        hintsRect.anchorMax = {1.0f, 0.5f};
        hintsRect.sizeDelta = {-20, 26};
        DevicePrompt& prompt = robot.hud->AddComponent<DevicePrompt>();
        prompt.Target = &hints;
        prompt.Frame = back;
        prompt.Wording = kKeyHintText;
        hints.text = kKeyHintText.keys;
    }
    if (forms.car.canvas) {
        PromptOnButton(scene, forms.car.canvas, hud::kTransformButton, {"ROBOT  [T]", "ROBOT  (Y)", "ROBOT"});
        // "120 km/h" fits inside the dial's ring.
        if (Transform* dial = forms.car.canvas->transform().Find("Speedometer"))
            if (Transform* speed = dial->Find("SpeedText"))
                if (Text* t = speed->gameObject().GetComponent<Text>()) {
                    t->fontSize = 24;
                    t->bold = true;
                }
    }
    if (SceneObject* guide = scene.FindIncludingInactive("GuideText"))
        if (Transform* hint = guide->transform().Find("Hint"))
            if (Text* t = hint->gameObject().GetComponent<Text>())
                AddPrompt(*t, {"Drive with W A S D, Space brakes. Press T to change back.",
                               "Drive with the left stick, A brakes. Press Y to change back.",
                               "Drive with the stick. Tap ROBOT to change back."});

    // --- The mouse looks around at all times ---
    if (robot.robot)
        if (auto* gun = robot.robot->GetComponent<aimNshoot>()) {
            gun->UseSwipe = true;
            gun->_sidewayLook.LerpSpeed = kLookLerpSpeed;
            gun->_sidewayLook.Inputsensitivity = kLookSensitivity;
            gun->_sidewayLook.InputsensitivityZoom = kAimLookSensitivity;
        }

    // --- Top left: health; the current objective under it, below the top centre's column ---
    Place(scene, "HealthBarFrame", {0.0f, 1.0f}, {180, -40});
    if (UIRect* instruction = RectOf(scene, "ObjectiveText", scene.FindIncludingInactive("HUDCanvas"))) {
        instruction->anchorMin = instruction->anchorMax = {0.0f, 1.0f};
        instruction->anchoredPosition = {320, -170};
        instruction->sizeDelta = {600, 56};
        if (Text* t = instruction->GetComponent<Text>()) t->fontSize = 26;
    }
    // --- Top centre: countdown, kill counter under it; top right: pause, minimap ---
    Place(scene, "Timer", {0.5f, 1.0f}, {0, -45});
    Place(scene, "KillCounter", {0.5f, 1.0f}, {0, -110});
    Place(scene, hud::kPauseButton, {1.0f, 1.0f}, {-60, -50});
    Place(scene, "Minimap", {1.0f, 1.0f}, {-110, -200});

    // --- The reward on the result panels, between the title and the buttons ---
    SceneObject* complete = scene.FindIncludingInactive("LevelComplete");
    SceneObject* final = scene.FindIncludingInactive("FinalComplete");
    Place(scene, "RewardCaption", {0.5f, 0.5f}, {-70, 45}, complete);
    Place(scene, "RewardCoins", {0.5f, 0.5f}, {70, 45}, complete);
    Transform* reward = complete ? complete->transform().Find("RewardCoins") : nullptr;
    if (final && reward) {
        MakeLabel(scene, "RewardCaption", final->transform(), "Coins", 34, {0.5f, 0.5f}, {-70, 20}, {160, 50});
        Text& coins = MakeLabel(scene, "RewardCoins", final->transform(), "", 40, {0.5f, 0.5f}, {70, 20},
                                {160, 50}, {1.0f, 0.85f, 0.2f, 1.0f});
        HudMirrorText& mirror = final->AddComponent<HudMirrorText>();
        mirror.Source = reward->gameObject().GetComponent<Text>();
        mirror.Target = &coins;
    }

    // --- The loss panel's reason fits the mode and the level (after the controller, which fills
    //     in the level at its start) ---
    if (SceneObject* holder = scene.FindWithTag(contract::kGameControllerTag)) {
        LossReasonText& reason = holder->AddComponent<LossReasonText>();
        reason.Controller = holder->GetComponent<Tov_GameController>();
        reason.Health = robot.health;
    }

    // --- Keys for the panels and buttons; the pointer is captured in play ---
    SceneObject* keys = scene.CreateObject("HudKeys");
    HudKeys& k = keys->AddComponent<HudKeys>();
    k.PauseButton = scene.FindIncludingInactive(hud::kPauseButton);
    k.PauseMenu = scene.FindIncludingInactive("PauseMenu");
    if (SceneObject* menu = k.PauseMenu.Get())
        if (Transform* resume = menu->transform().Find("ResumeButton")) k.ResumeButton = &resume->gameObject();
    for (const char* name : {"HelpScreen", "GameExit"}) k.PauseOverlays.emplace_back(scene.FindIncludingInactive(name));
    for (const char* name : {"LevelComplete", "FinalComplete", "LevelFailed", "LoadingScreen"})
        k.Blockers.emplace_back(scene.FindIncludingInactive(name));
    k.FreePointer.emplace_back(scene.FindIncludingInactive("InstructionPanel"));
    if (robot.hud)
        if (UIRect* r = RectOf(scene, hud::kTransformButton, robot.hud)) k.TransformButtons.emplace_back(ButtonOf(&r->gameObject()));
    if (forms.car.canvas)
        if (UIRect* r = RectOf(scene, hud::kTransformButton, forms.car.canvas))
            k.TransformButtons.emplace_back(ButtonOf(&r->gameObject()));
    if (SceneObject* panel = scene.FindIncludingInactive("InstructionPanel"))
        if (Transform* ok = panel->transform().Find("OkButton")) k.ConfirmButtons.emplace_back(ButtonOf(&ok->gameObject()));
    for (int n = 1; SceneObject* msg = scene.FindIncludingInactive("TutorialMessage" + std::to_string(n)); ++n)
        if (Transform* next = msg->transform().Find("NextButton")) k.ConfirmButtons.emplace_back(ButtonOf(&next->gameObject()));

    // --- The stick and the buttons of a touch screen ---
    BuildTouchControls(scene, robot, forms, k);
}

void HudMirrorText::LateUpdate() {
    Text* from = Source.Get();
    Text* to = Target.Get();
    if (from && to && to->text != from->text) to->text = from->text;
}

namespace {
bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

// Clicks the button when it is shown and can be pressed.
bool Press(Button* b) { return b && b->gameObject().activeInHierarchy() && b->interactable && b->Click(); }
}  // namespace

bool HudKeys::PanelShown() const {
    if (Shown(PauseMenu)) return true;
    for (const auto* list : {&PauseOverlays, &Blockers, &FreePointer})
        for (const Ref<SceneObject>& o : *list)
            if (Shown(o)) return true;
    return false;
}

void HudKeys::Escape() {
    for (const Ref<SceneObject>& o : Blockers)
        if (Shown(o)) return;  // a result panel is answered by its own buttons
    for (const Ref<SceneObject>& o : PauseOverlays)
        if (Shown(o)) {
            o->SetActive(false);  // back to the pause menu below it
            return;
        }
    const bool open = Shown(PauseMenu);
    SceneObject* target = open ? ResumeButton.Get() : PauseButton.Get();
    if (!target || !target->activeInHierarchy()) return;
    if (Button* b = target->GetComponent<Button>()) b->Click();
}

void HudKeys::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) Escape();
    // The pause menu, what it opened and the result panels hold the game; the briefing does not.
    bool menuShown = Shown(PauseMenu);
    for (const auto* list : {&PauseOverlays, &Blockers})
        for (const Ref<SceneObject>& o : *list) menuShown = menuShown || Shown(o);
    if (!menuShown && Input::GetKeyDown(KeyCode::T))
        for (const Ref<Button>& b : TransformButtons)
            if (Press(b.Get())) break;
    if (!menuShown && Input::GetKeyDown(KeyCode::Return))
        for (const Ref<Button>& b : ConfirmButtons)
            if (Press(b.Get())) break;
    // A touch screen keeps its pointer: taps are its buttons and a drag looks around.
    if (!PanelShown() && Input::device() != InputDevice::Touch) Input::RequestCursorLock();
}

}  // namespace content
