// Clicks and touches reach the topmost interactable button under them, in canvas pixels scaled
// to the window.
#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class HitTest : public EngineTest {
protected:
    void SetUp() override {
        MakeScene();
        canvas_ = &scene().CreateObject("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override { Screen::Reset(); }

    // A button with an image, placed by its bottom-left corner in reference pixels.
    Button& MakeButton(const char* name, Rect r, Transform* parent = nullptr) {
        SceneObject* o = scene().CreateObject(name, parent ? parent : &canvas_->transform());
        auto& rect = o->AddComponent<UIRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.pivot = {0, 0};
        rect.anchoredPosition = {r.x, r.y};
        rect.sizeDelta = {r.width, r.height};
        o->AddComponent<Image>();
        auto& b = o->AddComponent<Button>();
        b.onClick.AddListener([this, name] { clicked_.push_back(name); });
        return b;
    }
    // Screen point (origin top-left) of a reference point (origin bottom-left) at 1280 x 720.
    static Vec2 At(float x, float y) { return {x, 720 - y}; }
    void ClickAndRun(Vec2 p) {
        input().Click(p);
        Frames(1);
    }

    Canvas* canvas_ = nullptr;
    std::vector<std::string> clicked_;
};

TEST_F(HitTest, ClickReachesTheButtonUnderIt) {
    MakeButton("Play", {100, 100, 200, 80});
    ClickAndRun(At(150, 120));
    ClickAndRun(At(90, 120));  // beside it
    EXPECT_EQ(clicked_, std::vector<std::string>{"Play"});
}

TEST_F(HitTest, LaterSiblingsAndHigherCanvasesAreOnTop) {
    MakeButton("Under", {100, 100, 200, 80});
    MakeButton("Over", {150, 100, 200, 80});
    ClickAndRun(At(200, 120));  // both
    ClickAndRun(At(120, 120));  // only the first
    EXPECT_EQ(clicked_, (std::vector<std::string>{"Over", "Under"}));

    // A canvas with a higher sorting order covers this one even though it was made first.
    clicked_.clear();
    canvas_->sortingOrder = -1;
    ClickAndRun(At(200, 120));
    EXPECT_EQ(clicked_, std::vector<std::string>{"Over"});
    Canvas* popup = &scene().CreateObject("Popup")->AddComponent<Canvas>();
    std::swap(popup, canvas_);
    MakeButton("Popup OK", {180, 110, 50, 30});
    ClickAndRun(At(200, 120));
    EXPECT_EQ(clicked_, (std::vector<std::string>{"Over", "Popup OK"}));
    canvas_->sortingOrder = -2;
    ClickAndRun(At(200, 120));
    EXPECT_EQ(clicked_.back(), "Over");
}

TEST_F(HitTest, NonInteractableButtonSwallowsAndInactiveOneLetsThrough) {
    MakeButton("Under", {100, 100, 200, 80});
    Button& over = MakeButton("Over", {100, 100, 200, 80});
    over.interactable = false;
    ClickAndRun(At(150, 120));
    EXPECT_TRUE(clicked_.empty());
    EXPECT_EQ(UIEventSystem::ButtonAt(scene(), At(150, 120)), nullptr);
    over.gameObject().SetActive(false);
    ClickAndRun(At(150, 120));
    EXPECT_EQ(clicked_, std::vector<std::string>{"Under"});
    // A disabled button component is no handler at all: the click goes to the one above it.
    Button& under = *scene().Find("Under")->GetComponent<Button>();
    under.SetEnabled(false);
    EXPECT_EQ(UIEventSystem::ButtonAt(scene(), At(150, 120)), nullptr);
}

TEST_F(HitTest, PanelsBlockButTextAndNonTargetsDoNot) {
    MakeButton("Play", {100, 100, 200, 80});
    SceneObject* label = scene().CreateObject("Label", &canvas_->transform());
    label->AddComponent<UIRect>().Fill();
    label->AddComponent<Text>().text = "over everything";  // text catches no clicks
    SceneObject* glass = scene().CreateObject("Glass", &canvas_->transform());
    glass->AddComponent<UIRect>().Fill();
    glass->AddComponent<Image>().raycastTarget = false;
    ClickAndRun(At(150, 120));
    EXPECT_EQ(clicked_.size(), 1u);

    SceneObject* panel = scene().CreateObject("Panel", &canvas_->transform());
    panel->AddComponent<UIRect>().Fill();
    panel->AddComponent<Image>();
    ClickAndRun(At(150, 120));
    EXPECT_EQ(clicked_.size(), 1u);
    EXPECT_EQ(UIEventSystem::RaycastTarget(scene(), At(150, 120)), panel->GetComponent<Image>());
}

TEST_F(HitTest, ChildrenOfARectThatTakesNoClicksAreNotHitTested) {
    // A map's icon layer over a button: the icons are passed over, the button below takes the
    // click; the layer's own image still counts.
    MakeButton("Play", {100, 100, 200, 80});
    SceneObject* layer = scene().CreateObject("Icons", &canvas_->transform());
    UIRect& rect = layer->AddComponent<UIRect>();
    rect.Fill();
    rect.hitTestChildren = false;
    MakeButton("Icon", {100, 100, 200, 80}, &layer->transform());
    ClickAndRun(At(150, 120));
    EXPECT_EQ(clicked_, std::vector<std::string>{"Play"});
    rect.hitTestChildren = true;
    ClickAndRun(At(150, 120));
    EXPECT_EQ(clicked_, (std::vector<std::string>{"Play", "Icon"}));
    rect.hitTestChildren = false;
    layer->AddComponent<Image>();
    EXPECT_EQ(UIEventSystem::RaycastTarget(scene(), At(150, 120)), layer->GetComponent<Image>());
}

TEST_F(HitTest, ChildGraphicsExtendTheButtonAndButtonsWithoutGraphicUseTheirRect) {
    Button& b = MakeButton("Buy", {100, 100, 100, 50});
    SceneObject* badge = scene().CreateObject("Badge", &b.transform());
    auto& br = badge->AddComponent<UIRect>();
    br.anchorMin = br.anchorMax = {1, 1};
    br.sizeDelta = {40, 40};  // sticks out over the top-right corner
    badge->AddComponent<Image>();
    ClickAndRun(At(215, 165));
    EXPECT_EQ(clicked_, std::vector<std::string>{"Buy"});

    SceneObject* bare = scene().CreateObject("Bare", &canvas_->transform());
    auto& rect = bare->AddComponent<UIRect>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 0};
    rect.anchoredPosition = {500, 500};
    rect.sizeDelta = {50, 50};
    bare->AddComponent<Button>().onClick.AddListener([this] { clicked_.push_back("Bare"); });
    ClickAndRun(At(520, 520));
    EXPECT_EQ(clicked_.back(), "Bare");
}

TEST_F(HitTest, CanvasScalesToTheWindowAndKeepsAnchors) {
    Button& corner = MakeButton("Corner", {100, 100, 200, 80});
    SceneObject* pauseObj = scene().CreateObject("Pause", &canvas_->transform());
    auto& pr = pauseObj->AddComponent<UIRect>();
    pr.anchorMin = pr.anchorMax = {1, 1};  // top-right
    pr.pivot = {1, 1};
    pr.anchoredPosition = {-20, -20};
    pr.sizeDelta = {60, 60};
    pauseObj->AddComponent<Image>();
    Button& pause = pauseObj->AddComponent<Button>();
    pause.onClick.AddListener([this] { clicked_.push_back("Pause"); });

    Screen::SetSize(1920, 1080);  // same shape, 1.5 times the size
    std::optional<Vec2> c = UIEventSystem::ScreenCenter(corner);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->x, 200 * 1.5f, 1e-3);
    EXPECT_NEAR(c->y, 1080 - 140 * 1.5f, 1e-3);
    ClickAndRun(*c);
    ClickAndRun(At(110, 110));  // where it was at 1280 x 720: now outside
    EXPECT_EQ(clicked_, std::vector<std::string>{"Corner"});

    Screen::SetSize(2340, 1080);  // a wide phone: the top-right button follows the corner
    std::optional<Vec2> p = UIEventSystem::ScreenCenter(pause);
    ASSERT_TRUE(p);
    float s = canvas_->scaleFactor();
    EXPECT_NEAR(p->x, 2340 - (20 + 30) * s, 1e-2);
    EXPECT_NEAR(p->y, (20 + 30) * s, 1e-2);
    ClickAndRun(*p);
    EXPECT_EQ(clicked_.back(), "Pause");
}

TEST_F(HitTest, HoverHighlightsAndScreenCenterNeedsAShownButton) {
    Button& b = MakeButton("Play", {100, 100, 200, 80});
    input().MoveMouse(At(150, 120));
    Frames(1);
    EXPECT_TRUE(b.highlighted());
    EXPECT_EQ(b.CurrentTint(), b.highlightedColor);
    input().MoveMouse(At(600, 600));
    Frames(1);
    EXPECT_FALSE(b.highlighted());
    b.interactable = false;
    EXPECT_EQ(b.CurrentTint(), b.disabledColor);

    EXPECT_TRUE(UIEventSystem::ScreenCenter(b));
    canvas_->gameObject().SetActive(false);
    EXPECT_FALSE(UIEventSystem::ScreenCenter(b));
    b.interactable = true;
    ClickAndRun(At(150, 120));  // a hidden canvas takes no clicks
    EXPECT_TRUE(clicked_.empty());
}

TEST_F(HitTest, ClickHandlerThatDestroysItsButtonIsSafe) {
    Button& b = MakeButton("Once", {100, 100, 200, 80});
    b.onClick.AddListener([&b] { SceneObject::Destroy(&b.gameObject()); });
    input().Click(At(150, 120));
    input().Click(At(150, 120));  // two taps in one frame: the second finds the button gone
    Frames(2);
    EXPECT_EQ(clicked_.size(), 1u);
    EXPECT_EQ(scene().Find("Once"), nullptr);
}

}  // namespace
