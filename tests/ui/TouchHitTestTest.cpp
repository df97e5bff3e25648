// What a finger landing on the UI meets (the touch controls' roles), and the stick drawn where
// the thumb holds it.
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchHitTest.h"
#include "engine/ui/TouchStick.h"
#include "engine/ui/UIEventSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;
using Kind = TouchTarget::Kind;

namespace {

// A source that holds the stick where a test says.
class HeldStick : public InputSource {
public:
    TouchStickView view;
    void Sample(InputFrame&) override {}
    TouchStickView touchStick() const override { return view; }
};

class TouchHitTest : public EngineTest {
protected:
    void SetUp() override {
        MakeScene();
        // The stick's canvas under the HUD's, as the game lays them.
        SceneObject* low = scene().CreateObject("TouchCanvas");
        low->AddComponent<Canvas>().sortingOrder = -1;
        area_ = Element("StickArea", low->transform(), {0, 0}, {0, 0});
        UIRect& r = *area_->GetComponent<UIRect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {0.5f, 1};
        area_->AddComponent<Image>().color = {0, 0, 0, 0};
        SceneObject* base = Element("Base", area_->transform(), {300, 200}, {200, 200});
        base->AddComponent<Image>().raycastTarget = false;
        SceneObject* knob = Element("Knob", area_->transform(), {300, 200}, {80, 80});
        knob->AddComponent<Image>().raycastTarget = false;
        stick_ = &area_->AddComponent<TouchStick>();
        stick_->radius = 80;
        stick_->Base = base->GetComponent<UIRect>();
        stick_->Knob = knob->GetComponent<UIRect>();

        SceneObject* hud = scene().CreateObject("HUD");
        hud->AddComponent<Canvas>();
        Element("HealthFrame", hud->transform(), {180, 680}, {300, 30})->AddComponent<Image>();
        Element("Pause", hud->transform(), {1220, 670}, {80, 80})->AddComponent<Image>();
        scene().Find("Pause")->AddComponent<Button>();
        Element("Back", hud->transform(), {100, 100}, {100, 60})->AddComponent<Image>();
        scene().Find("Back")->AddComponent<Button>();
        Element("Minimap", hud->transform(), {1170, 520}, {160, 160})->AddComponent<Image>();
        SceneObject* jump = Element("Jump", hud->transform(), {1160, 110}, {130, 130});
        jump->AddComponent<Image>();
        jump->AddComponent<TouchButton>().input = "Jump";
        Element("Label", jump->transform(), {65, 65}, {130, 40})->AddComponent<Text>().text = "JUMP";
    }
    void TearDown() override {
        Screen::Reset();
        Input::SetSource(&input());
    }
    // An element placed by its centre from its parent's bottom-left corner, in reference pixels.
    SceneObject* Element(const char* name, Transform& parent, Vec2 centre, Vec2 size) {
        SceneObject* o = scene().CreateObject(name, &parent);
        UIRect& r = o->AddComponent<UIRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = centre;
        r.sizeDelta = size;
        return o;
    }
    // Screen point of a reference point (origin bottom-left) at the current screen size.
    static Vec2 At(float x, float y) {
        const float s = Screen::width() / 1280.0f;
        return {x * s, Screen::height() - y * s};
    }
    Vec2 ScreenCentre(const char* name) {
        std::optional<Rect> r = UIEventSystem::ScreenRect(*scene().Find(name)->GetComponent<UIRect>());
        return r ? Vec2{r->x + r->width * 0.5f, r->y + r->height * 0.5f} : Vec2{-1, -1};
    }
    SceneObject* area_ = nullptr;
    TouchStick* stick_ = nullptr;
};

struct HitCase {
    const char* what;
    Vec2 at;  // reference pixels
    Kind kind;
    const char* button;
};

TEST_F(TouchHitTest, AFingerMeetsTheTopmostControl) {
    auto check = [&](const HitCase& c) {
        SCOPED_TRACE(c.what);
        const TouchTarget t = TouchTargetAt(scene(), At(c.at.x, c.at.y));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.button, c.button);
        return t;
    };
    for (const HitCase& c : {HitCase{"the stick's half", {400, 300}, Kind::Stick, ""},
                             {"a plain image over the stick's half", {180, 680}, Kind::Stick, ""},
                             {"a HUD button over the stick's half", {100, 100}, Kind::UI, ""},
                             {"the jump button", {1130, 90}, Kind::Button, "Jump"},
                             {"the jump button's label", {1160, 110}, Kind::Button, "Jump"},
                             {"the right half", {900, 300}, Kind::Look, ""},
                             {"the pause button", {1220, 670}, Kind::UI, ""},
                             {"a plain image on the right half", {1170, 520}, Kind::UI, ""}})
        check(c);
    // The stick's reach follows the canvas's scale.
    EXPECT_FLOAT_EQ(check({"the stick", {400, 300}, Kind::Stick, ""}).stickRadius, 80.0f);
    Screen::SetSize(2560, 1440);
    EXPECT_FLOAT_EQ(check({"the stick, twice the pixels", {400, 300}, Kind::Stick, ""}).stickRadius, 160.0f);

    // Hidden, the stick takes no thumb, and nothing shows through to it.
    area_->SetActive(false);
    for (const HitCase& c : {HitCase{"the hidden stick's half", {400, 300}, Kind::Look, ""},
                             {"a plain image over the hidden stick", {180, 680}, Kind::UI, ""}})
        check(c);
    area_->SetActive(true);
    scene().Find("Jump")->GetComponent<TouchButton>()->SetEnabled(false);
    check({"a disabled touch button is a plain image", {1130, 90}, Kind::UI, ""});
}

// The base sits where the thumb landed and the knob under the thumb; without a thumb both rest.
TEST_F(TouchHitTest, TheStickIsDrawnWhereTheThumbHoldsIt) {
    HeldStick source;
    Input::SetSource(&source);
    Frames(1);
    const Vec2 rest = At(300, 200);
    EXPECT_EQ(ScreenCentre("Base"), rest);
    EXPECT_EQ(ScreenCentre("Knob"), rest);
    source.view = {true, {200, 500}, {260, 480}};
    Frames(1);
    EXPECT_EQ(ScreenCentre("Base"), (Vec2{200, 500}));
    EXPECT_EQ(ScreenCentre("Knob"), (Vec2{260, 480}));
    source.view = {};
    Frames(1);
    EXPECT_EQ(ScreenCentre("Base"), rest);
    EXPECT_EQ(ScreenCentre("Knob"), rest);

    // A fixed stick pushes from its resting place wherever the thumb lands.
    stick_->fixedCentre = true;
    const TouchTarget t = TouchTargetAt(scene(), At(500, 500));
    EXPECT_TRUE(t.fixedCentre);
    EXPECT_EQ(t.centre, rest);
}

}  // namespace
