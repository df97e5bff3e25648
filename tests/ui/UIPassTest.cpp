// What the UI pass draws: images with their fill, sliders, and text in its tag colours.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UITree.h"
#include "engine/ui/UIPass.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class UIPassTest : public EngineTest {
protected:
    void SetUp() override {
        MakeScene();
        canvas_ = &scene().CreateObject("HUD")->AddComponent<Canvas>();
    }
    UIRect& Element(const char* name, Rect r, Transform* parent = nullptr) {
        SceneObject* o = scene().CreateObject(name, parent ? parent : &canvas_->transform());
        auto& rect = o->AddComponent<UIRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.pivot = {0, 0};
        rect.anchoredPosition = {r.x, r.y};
        rect.sizeDelta = {r.width, r.height};
        return rect;
    }
    std::vector<UIQuad> Build(int w = 1280, int h = 720) {
        std::vector<UIQuad> out;
        UIPass::Build(scene(), w, h, out);
        return out;
    }
    Canvas* canvas_ = nullptr;
};

// A canvas inside another is drawn as part of it; moved out, or its parent's canvas going, it
// stands on its own again at once, though what was found before is kept between frames.
TEST_F(UIPassTest, ACanvasInsideAnotherStandsAloneOnceMovedOutOrItsParentsCanvasGoes) {
    SceneObject* panel = scene().CreateObject("Panel", &canvas_->transform());
    auto& inner = panel->AddComponent<Canvas>();
    Frames(1);
    auto sorted = [&] { return UITree::SortedCanvases(scene()); };
    EXPECT_EQ(sorted(), (std::vector<Canvas*>{canvas_}));
    EXPECT_EQ(sorted(), (std::vector<Canvas*>{canvas_}));  // as found the frame before

    panel->transform().SetParent(nullptr);
    EXPECT_EQ(sorted().size(), 2u);
    panel->transform().SetParent(&canvas_->transform());
    EXPECT_EQ(sorted(), (std::vector<Canvas*>{canvas_}));

    SceneObject::Destroy(canvas_);  // the parent keeps its object, but no longer a canvas
    EXPECT_EQ(sorted(), (std::vector<Canvas*>{&inner}));
    Frames(1);
    EXPECT_EQ(sorted(), (std::vector<Canvas*>{&inner}));
}

TEST_F(UIPassTest, FilledImageCarriesItsFillAndEmptyBarsDrawNothing) {
    auto& bar = Element("FG", {10, 10, 300, 20}).gameObject().AddComponent<Image>();
    bar.type = Image::Type::Filled;
    bar.SetFillAmount(0.25f);
    auto q = Build();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].fillMethod, static_cast<int>(Image::FillMethod::Horizontal));
    EXPECT_FLOAT_EQ(q[0].fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(q[0].x1 - q[0].x0, 300.0f);
    bar.SetFillAmount(-3.0f);  // a health bar below zero shows empty
    EXPECT_TRUE(Build().empty());
    bar.SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
}

TEST_F(UIPassTest, SpriteShapeTintAndButtonStateColourTheQuad) {
    auto& img = Element("Btn", {10, 10, 100, 40}).gameObject().AddComponent<Image>();
    img.sprite = MakeSprite("Round", Sprite::Shape::RoundedRect, {1, 0.5f, 1, 1});
    img.color = {0.5f, 1, 1, 1};
    auto& b = img.gameObject().AddComponent<Button>();
    b.interactable = false;
    auto q = Build();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].shape, static_cast<int>(Sprite::Shape::RoundedRect));
    EXPECT_FLOAT_EQ(q[0].color.r, 0.5f * b.disabledColor.r);
    EXPECT_FLOAT_EQ(q[0].color.g, 0.5f * b.disabledColor.g);
    EXPECT_FLOAT_EQ(q[0].color.a, b.disabledColor.a);
}

TEST_F(UIPassTest, SliderDrawsItsBarOrMovesItsFillRect) {
    auto& s = Element("Loading", {0, 0, 400, 20}).gameObject().AddComponent<Slider>();
    s.SetValue(0.5f);
    auto q = Build();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].x1 - q[1].x0, 200.0f);

    UIRect& fill = Element("Fill", {0, 0, 0, 0}, &s.transform());
    fill.anchorMin = {0, 0};
    fill.anchorMax = {1, 1};
    fill.gameObject().AddComponent<Image>();
    s.fillRect = &fill;
    s.SetValue(0.75f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.75f);
    q = Build();
    ASSERT_EQ(q.size(), 1u);  // the fill image only
    EXPECT_FLOAT_EQ(q[0].x1 - q[0].x0, 300.0f);
    s.maxValue = s.minValue;  // an empty range is not a crash
    s.SetValue(3.0f);
    EXPECT_FLOAT_EQ(s.value(), s.minValue);
}

TEST_F(UIPassTest, TextIsDrawnInItsTagColoursIncludingTheCjkGlyph) {
    if (!FontLibrary::Get().available()) GTEST_SKIP() << "no system font";
    ASSERT_TRUE(FontLibrary::Get().HasGlyph(0x4E70)) << "no CJK fallback font found";
    auto& t = Element("Label", {0, 0, 400, 80}).gameObject().AddComponent<Text>();
    t.text = "买  <color=white>100</color>";
    t.color = {1, 0.8f, 0.2f, 1};
    auto q = Build();
    // One glyph for 买 in the text colour, three white digits.
    ASSERT_EQ(q.size(), 4u);
    for (const UIQuad& g : q) EXPECT_EQ(g.kind, UIQuad::Kind::Glyph);
    EXPECT_EQ(q[0].color, t.color);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(q[static_cast<size_t>(i)].color, Color::White());
    // Centred in the rect, left to right.
    EXPECT_LT(q[0].x1, q[1].x0);
    float mid = (q.front().x0 + q.back().x1) * 0.5f;
    EXPECT_NEAR(mid, 200.0f, 12.0f);
    // Text alpha fades the tagged part too.
    t.color.a = 0.5f;
    EXPECT_FLOAT_EQ(Build()[2].color.a, 0.5f);
}

TEST_F(UIPassTest, LongTextWrapsInsideItsRect) {
    if (!FontLibrary::Get().available()) GTEST_SKIP() << "no system font";
    std::vector<TextRun> runs{{"one two three four five six seven eight nine ten", Color::White()}};
    TextLayout::Params p;
    p.fontSize = 20;
    p.alignment = TextAnchor::UpperLeft;
    TextLayoutResult r = TextLayout::Layout(runs, {0, 0, 120, 400}, p);
    EXPECT_GT(r.lines, 2);
    for (const PlacedGlyph& g : r.glyphs) {
        EXPECT_GE(g.x0, -2.0f);
        EXPECT_LE(g.x1, 122.0f);
    }
    p.wrap = false;
    EXPECT_EQ(TextLayout::Layout(runs, {0, 0, 120, 400}, p).lines, 1);
    // Newlines always break; malformed UTF-8 is drawn as replacement characters, not a crash.
    std::vector<TextRun> odd{{"a\nb\xff\xfe\xe4\xb9", Color::White()}};
    EXPECT_EQ(TextLayout::Layout(odd, {0, 0, 400, 400}, p).lines, 2);
}

TEST_F(UIPassTest, CanvasesDrawInSortingOrderAndHiddenOnesNot) {
    auto& a = Element("A", {0, 0, 10, 10}).gameObject().AddComponent<Image>();
    a.color = Color::Red();
    Canvas& top = scene().CreateObject("Top")->AddComponent<Canvas>();
    top.sortingOrder = -5;  // drawn first despite being made later
    SceneObject* b = scene().CreateObject("B", &top.transform());
    b->AddComponent<UIRect>();
    b->AddComponent<Image>().color = Color::Green();
    auto q = Build();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].color, Color::Green());
    EXPECT_EQ(q[1].color, Color::Red());
    top.SetEnabled(false);
    EXPECT_EQ(Build().size(), 1u);
}

TEST_F(UIPassTest, WorldSpaceCanvasFollowsItsObjectOnScreen) {
    SceneObject* cam = scene().CreateObject("Cam");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    canvas_->renderMode = Canvas::RenderMode::WorldSpace;
    canvas_->referenceResolution = {100, 20};
    canvas_->worldUnitsPerPixel = 0.01f;  // a bar one unit wide
    UIRect& bar = Element("Bar", {0, 0, 0, 0});
    bar.Fill();
    bar.gameObject().AddComponent<Image>();
    auto q = Build();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR((q[0].x0 + q[0].x1) * 0.5f, 640, 0.5f);  // centred on the object
    EXPECT_NEAR((q[0].y0 + q[0].y1) * 0.5f, 360, 0.5f);
    float near = q[0].x1 - q[0].x0;
    canvas_->transform().SetPosition({0, 0, 10});  // twice as far: half as wide
    q = Build();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].x1 - q[0].x0, near * 0.5f, 0.5f);
    canvas_->transform().SetPosition({0, 0, -20});  // behind the camera
    EXPECT_TRUE(Build().empty());
}

}  // namespace

namespace {

// Laid-out text is kept between frames: an unchanged label draws the same glyphs, and every
// setting it is laid out by (text, colour, size, rect, wrap) changes the drawing at once.
TEST_F(UIPassTest, KeptTextLayoutFollowsEveryChange) {
    if (!FontLibrary::Get().available()) GTEST_SKIP() << "no system font";
    UIRect& rect = Element("Label", {0, 0, 300, 60});
    auto& t = rect.gameObject().AddComponent<Text>();
    t.text = "Kills 3";
    auto same = [](const std::vector<UIQuad>& a, const std::vector<UIQuad>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x0 != b[i].x0 || a[i].y0 != b[i].y0 || a[i].u0 != b[i].u0 || !(a[i].color == b[i].color)) return false;
        return true;
    };
    const std::vector<UIQuad> first = Build();
    ASSERT_EQ(first.size(), 6u);  // the space draws nothing
    EXPECT_TRUE(same(Build(), first));
    t.text = "Kills 4";
    EXPECT_FALSE(same(Build(), first));
    t.text = "Kills 3";
    EXPECT_TRUE(same(Build(), first));
    t.color = Color::Red();
    EXPECT_EQ(Build()[0].color, Color::Red());
    t.fontSize = 40;
    const std::vector<UIQuad> bigger = Build();
    EXPECT_GT(bigger[0].y1 - bigger[0].y0, first[0].y1 - first[0].y0);
    rect.anchoredPosition = {100, 0};
    EXPECT_NEAR(Build()[0].x0, bigger[0].x0 + 100.0f, 1e-3f);
    // Two labels of the same text keep their own layouts.
    auto& other = Element("Other", {0, 200, 300, 60}).gameObject().AddComponent<Text>();
    other.text = t.text;
    other.fontSize = t.fontSize;
    const std::vector<UIQuad> both = Build();
    ASSERT_EQ(both.size(), 12u);
    EXPECT_GT(both[6].y0, both[0].y0 + 150.0f);
}

}  // namespace
