#include "content/Hud.h"

#include <string>

#include "content/UiKit.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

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

}  // namespace

void BuildHudControls(Scene& scene, const HeroRobot& robot, const HeroForms& forms) {
    (void)forms;

    // --- The robot's controls, bottom right: aim in the corner, the car button beside it, where
    //     the gun's fire button shows while aiming (the car button hides then) ---
    if (robot.hud) {
        Transform& root = robot.hud->transform();
        Place(scene, "AimButton", {1.0f, 0.0f}, {-120, 260}, robot.hud);
        Place(scene, hud::kTransformButton, {1.0f, 0.0f}, {-290, 140}, robot.hud);

        // Desktop keys, bottom left, small and out of the way.
        Text& hints = MakeLabel(scene, hud::kKeyHints, root,
                                "W A S D move   Shift run   Space jump   F punch   Q web   Z aim   "
                                "Click fire   Esc pause",
                                16, {0.0f, 0.0f}, {460, 22}, {900, 26}, {1, 1, 1, 0.75f});
        hints.alignment = TextAnchor::MiddleLeft;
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

    // --- The last level's result panel shows the reward too ---
    SceneObject* complete = scene.FindIncludingInactive("LevelComplete");
    SceneObject* final = scene.FindIncludingInactive("FinalComplete");
    Transform* reward = complete ? complete->transform().Find("RewardCoins") : nullptr;
    if (final && reward) {
        MakeLabel(scene, "RewardCaption", final->transform(), "Coins", 34, {0.5f, 0.5f}, {-70, 60}, {160, 50});
        Text& coins = MakeLabel(scene, "RewardCoins", final->transform(), "", 40, {0.5f, 0.5f}, {70, 60},
                                {160, 50}, {1.0f, 0.85f, 0.2f, 1.0f});
        HudMirrorText& mirror = final->AddComponent<HudMirrorText>();
        mirror.Source = reward->gameObject().GetComponent<Text>();
        mirror.Target = &coins;
    }

    // --- The escape key opens and closes the pause menu, as its buttons do ---
    SceneObject* keys = scene.CreateObject("HudKeys");
    HudPauseKey& k = keys->AddComponent<HudPauseKey>();
    k.PauseButton = scene.FindIncludingInactive(hud::kPauseButton);
    k.PauseMenu = scene.FindIncludingInactive("PauseMenu");
    if (SceneObject* menu = k.PauseMenu.Get())
        if (Transform* resume = menu->transform().Find("ResumeButton")) k.ResumeButton = &resume->gameObject();
}

void HudMirrorText::LateUpdate() {
    Text* from = Source.Get();
    Text* to = Target.Get();
    if (from && to && to->text != from->text) to->text = from->text;
}

void HudPauseKey::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    SceneObject* menu = PauseMenu.Get();
    const bool open = menu && menu->activeInHierarchy();
    SceneObject* target = open ? ResumeButton.Get() : PauseButton.Get();
    if (!target || !target->activeInHierarchy()) return;
    if (Button* b = target->GetComponent<Button>()) b->Click();
}

}  // namespace content
