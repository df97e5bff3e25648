#include "content/Hud.h"

#include <string>

#include "combat/SendDamage.h"
#include "content/UiKit.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "hero/TPUserControl.h"
#include "hero/aimNshootInput.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

const Color kControl{0.15f, 0.45f, 0.85f, 0.85f};
const Color kFire{0.85f, 0.2f, 0.15f, 0.9f};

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

aimNshootInput* GunInput(const Ref<SceneObject>& robot) {
    SceneObject* o = robot.Get();
    return o ? o->GetComponentInChildren<aimNshootInput>(true) : nullptr;
}

}  // namespace

void ArmHero(Scene& scene, const HeroRobot& robot) {
    if (!robot.control) return;
    AudioSource* voice = robot.robot->GetComponent<AudioSource>();
    AudioClipRef thud = clips::Noise("FistHit", 0.12f, 0.7f, 0.6f, 21);
    for (const Ref<Collider>& fist : robot.control->Col) {
        Collider* c = fist.Get();
        if (!c || c->GetComponent<SendDamage>()) continue;
        SendDamage& d = c->gameObject().AddComponent<SendDamage>();
        d.DamageAmount = kFistDamage;
        d.Clip = thud;
        d.Source = voice;
    }
    (void)scene;
}

void BuildHudControls(Scene& scene, const HeroRobot& robot, const HeroForms& forms) {
    (void)forms;
    Ref<SceneObject> hero = robot.robot;

    // --- The robot's controls, bottom right: aim above fire, the car button above both ---
    if (robot.hud) {
        Transform& root = robot.hud->transform();
        Button& fire = MakeButton(scene, hud::kFireButton, root, "FIRE", {1.0f, 0.0f}, {-120, 110},
                                  [hero] {
                                      if (aimNshootInput* gun = GunInput(hero)) gun->TapFire();
                                  },
                                  {130, 130});
        if (Image* face = fire.GetComponent<Image>()) {
            face->sprite = MakeSprite("FireFace", Sprite::Shape::Circle);
            face->color = kFire;
        }
        if (robot.aimButton) {
            if (Button* aim = robot.aimButton->GetComponent<Button>(); aim && aim->onClick.ListenerCount() == 0)
                aim->onClick.AddListener([hero] {
                    if (aimNshootInput* gun = GunInput(hero)) gun->TapZoom();
                });
        }
        Place(scene, "AimButton", {1.0f, 0.0f}, {-120, 260}, robot.hud);
        Place(scene, hud::kTransformButton, {1.0f, 0.0f}, {-120, 380}, robot.hud);

        // Desktop keys, bottom left, small and out of the way.
        Text& hints = MakeLabel(scene, hud::kKeyHints, root,
                                "W A S D move   Shift run   Space jump   F punch   Q web   Z aim   "
                                "Click fire   Esc pause",
                                16, {0.0f, 0.0f}, {460, 22}, {900, 26}, {1, 1, 1, 0.75f});
        hints.alignment = TextAnchor::MiddleLeft;
    }

    // --- Top left: health, then the current objective under it ---
    Place(scene, "HealthBarFrame", {0.0f, 1.0f}, {180, -40});
    if (UIRect* instruction = RectOf(scene, "InstructionText")) {
        instruction->anchorMin = instruction->anchorMax = {0.0f, 1.0f};
        instruction->anchoredPosition = {330, -90};
        instruction->sizeDelta = {620, 50};
    }
    // --- Top centre: countdown, kill counter under it; top right: pause, minimap ---
    Place(scene, "Timer", {0.5f, 1.0f}, {0, -45});
    Place(scene, "KillCounter", {0.5f, 1.0f}, {0, -110});
    Place(scene, hud::kPauseButton, {1.0f, 1.0f}, {-60, -50});
    Place(scene, "Minimap", {1.0f, 1.0f}, {-110, -200});

    // --- The escape key opens and closes the pause menu, as its buttons do ---
    SceneObject* keys = scene.CreateObject("HudKeys");
    HudPauseKey& k = keys->AddComponent<HudPauseKey>();
    k.PauseButton = scene.FindIncludingInactive(hud::kPauseButton);
    k.PauseMenu = scene.FindIncludingInactive("PauseMenu");
    if (SceneObject* menu = k.PauseMenu.Get())
        if (Transform* resume = menu->transform().Find("ResumeButton")) k.ResumeButton = &resume->gameObject();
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
