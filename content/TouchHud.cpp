#include "content/TouchHud.h"

#include "content/UiKit.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchStick.h"
#include "engine/ui/UIRect.h"
#include "game_flow/SceneContract.h"
#include "hero/aimNshoot.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

// Under every other canvas: the HUD's buttons over the stick's area stay theirs.
constexpr int kTouchCanvasSorting = -1;
// The stick: reference pixels from its centre to the rim, and where it rests (from the
// bottom-left corner: clear of the tutorial, its Skip button and the car's speedometer) until
// a thumb lands.
constexpr float kStickRadius = 80.0f;
const Vec2 kStickRest{135.0f, 340.0f};
constexpr float kKnobSize = 84.0f;
const Color kStickColor{1.0f, 1.0f, 1.0f, 0.45f};
const Color kKnobColor{1.0f, 1.0f, 1.0f, 0.7f};
const Color kButtonColor{0.08f, 0.1f, 0.14f, 0.55f};
const Color kRimColor{1.0f, 1.0f, 1.0f, 0.3f};

struct TouchButtonPlace {
    const char* name;
    const char* input;
    const char* label;
    Vec2 offset;  // from the bottom-right corner
    float size;
    bool whileAiming;
};

// Jump in the corner under the thumb, the aim button above it; punch and the web line stacked
// over the car button (where fire shows while aiming), clear of the tutorial's panel.
const TouchButtonPlace kButtons[] = {
    {hud::kJumpTouchButton, contract::kJumpButton, "JUMP", {-120.0f, 110.0f}, 130.0f, false},
    {hud::kPunchTouchButton, contract::kPunchButton, "PUNCH", {-290.0f, 330.0f}, 120.0f, true},
    {hud::kSwingTouchButton, contract::kSwingButton, "WEB", {-290.0f, 475.0f}, 100.0f, false},
};

void Disc(SceneObject& o, const char* sprite, Sprite::Shape shape, Color color, bool catchesTouch) {
    Image& image = o.AddComponent<Image>();
    image.sprite = MakeSprite(sprite, shape);
    image.color = color;
    image.raycastTarget = catchesTouch;
}

}  // namespace

void BuildTouchControls(Scene& scene, const HeroRobot& robot, const HeroForms& forms, HudKeys& keys) {
    TouchControlsView& view = keys.gameObject().AddComponent<TouchControlsView>();
    view.Keys = &keys;
    if (robot.hud) view.FormCanvases.emplace_back(robot.hud);
    if (forms.car.canvas) view.FormCanvases.emplace_back(forms.car.canvas);

    // --- The stick, on its own canvas for both forms ---
    SceneObject* canvas = MakeCanvas(scene, hud::kTouchCanvas, kTouchCanvasSorting);
    SceneObject* area = MakeRect(scene, hud::kTouchStick, canvas->transform(), {0.0f, 0.0f}, {0, 0}, {0, 0});
    UIRect& areaRect = *area->GetComponent<UIRect>();
    areaRect.anchorMin = {0.0f, 0.0f};
    areaRect.anchorMax = {0.5f, 1.0f};  // the left half of the screen
    areaRect.sizeDelta = {0, 0};
    Disc(*area, "TouchStickArea", Sprite::Shape::Rect, {0, 0, 0, 0}, true);
    const float ring = kStickRadius * 2.0f + kKnobSize * 0.5f;
    SceneObject* base = MakeRect(scene, "StickBase", area->transform(), {0.0f, 0.0f}, kStickRest, {ring, ring});
    Disc(*base, "TouchStickBase", Sprite::Shape::Ring, kStickColor, false);
    SceneObject* knob = MakeRect(scene, "StickKnob", area->transform(), {0.0f, 0.0f}, kStickRest, {kKnobSize, kKnobSize});
    Disc(*knob, "TouchStickKnob", Sprite::Shape::Circle, kKnobColor, false);
    TouchStick& stick = area->AddComponent<TouchStick>();
    stick.radius = kStickRadius;
    stick.Base = base->GetComponent<UIRect>();
    stick.Knob = knob->GetComponent<UIRect>();
    view.Controls.emplace_back(canvas);

    // --- The buttons on foot, on the robot's HUD ---
    if (robot.hud) {
        SceneObject* group = MakeRect(scene, hud::kTouchButtons, robot.hud->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0});
        group->GetComponent<UIRect>()->Fill();
        for (const TouchButtonPlace& button : kButtons) {
            SceneObject* b = MakeRect(scene, button.name, group->transform(), {1.0f, 0.0f}, button.offset, {button.size, button.size});
            Disc(*b, button.name, Sprite::Shape::Circle, kButtonColor, true);
            b->AddComponent<TouchButton>().input = button.input;
            // A light rim keeps the dark disc visible over shadows and night-dark walls.
            SceneObject* rim = MakeRect(scene, "Rim", b->transform(), {0.5f, 0.5f}, {0, 0}, {button.size, button.size});
            Disc(*rim, "TouchButtonRim", Sprite::Shape::Ring, kRimColor, false);
            Text& label = MakeLabel(scene, "Label", b->transform(), button.label, 24, {0.5f, 0.5f}, {0, 0},
                                    {button.size, 40});
            label.bold = true;
            if (!button.whileAiming) view.HiddenWhileAiming.emplace_back(b);
        }
        view.Controls.emplace_back(group);
    }
    // Hidden until the first touch.
    for (const Ref<SceneObject>& o : view.Controls) o->SetActive(false);
}

bool TouchControlsView::ControlsShown() const {
    if (Input::device() != InputDevice::Touch) return false;
    if (const HudKeys* k = Keys.Get(); k && k->PanelShown()) return false;
    if (FormCanvases.empty()) return true;
    for (const Ref<SceneObject>& c : FormCanvases)
        if (c && c->activeInHierarchy()) return true;
    return false;
}

void TouchControlsView::Update() {
    const bool shown = ControlsShown();
    for (const Ref<SceneObject>& o : Controls)
        if (SceneObject* obj = o.Get(); obj && obj->activeSelf() != shown) obj->SetActive(shown);
    const bool aiming = game::aimNshoot::Aiming();
    for (const Ref<SceneObject>& o : HiddenWhileAiming)
        if (SceneObject* obj = o.Get(); obj && obj->activeSelf() == aiming) obj->SetActive(!aiming);
}

}  // namespace content
