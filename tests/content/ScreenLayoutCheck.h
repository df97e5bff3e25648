// Lays out a scene's UI as the UI pass draws it, at a window size, headless (no GPU): every text
// through the text layout with its font, every image with its colour, in draw order. Reports the
// texts a player could not read whole:
// - clipped: a glyph off the window;
// - overflowing: a glyph out of its own box by more than a couple of pixels (a label too long for
//   its button or panel);
// - overlapping: glyphs of two texts on each other, unless an opaque image drawn between the two
//   hides the lower one there;
// - covered: a glyph under an image drawn later in the same layer (a button over a label); a
//   full-screen image starts a new layer (a dialog's dimmed backdrop), and what lies under it is
//   the dimmed game, not a fault.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UITree.h"

namespace content_test {

class ScreenLayoutCheck {
public:
    // An image at least this opaque hides what is under it; one at least kCoverAlpha covers text.
    static constexpr float kOpaque = 0.9f;
    static constexpr float kCoverAlpha = 0.5f;
    // Glyphs may reach this far (reference pixels) out of their box: ink of accents and descenders.
    static constexpr float kSlack = 2.0f;
    // An image covering this share of the window is a backdrop: it starts a new layer.
    static constexpr float kBackdropShare = 0.95f;

    // The problems of the scene's UI laid out at w x h, one line each.
    static std::vector<std::string> Problems(engine::Scene& scene, int w, int h) {
        ScreenLayoutCheck c(w, h);
        c.Collect(scene);
        c.Check();
        return c.problems_;
    }

private:
    struct Box {
        float x0, y0, x1, y1;
        bool Overlaps(const Box& o, float margin = 0.5f) const {
            return x0 + margin < o.x1 && o.x0 + margin < x1 && y0 + margin < o.y1 && o.y0 + margin < y1;
        }
        Box Intersect(const Box& o) const {
            return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        }
        bool Contains(const Box& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
    };
    struct Drawn {
        engine::SceneObject* obj;
        bool text;
        Box box;                 // the element's rect, window pixels (origin bottom-left)
        float alpha = 1.0f;      // images
        std::vector<Box> glyphs;  // texts
        std::string label;
        int layer = 0;
        float scale = 1.0f;
    };

    ScreenLayoutCheck(int w, int h) : w_(w), h_(h) {}

    static std::string Path(const engine::SceneObject& o) {
        std::string p = o.name();
        for (const engine::Transform* t = o.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
        return p;
    }

    float ImageAlpha(engine::Image& img) {
        float a = img.color.a * (img.sprite ? img.sprite->tint.a : 1.0f);
        if (auto* b = img.gameObject().GetComponent<engine::Button>(); b && b->enabled() && b->TargetGraphic() == &img)
            a *= b->CurrentTint().a;
        if (img.type == engine::Image::Type::Filled && img.fillAmount() <= 0.0f) a = 0.0f;
        return a;
    }

    void Collect(engine::Scene& scene) {
        std::vector<engine::Canvas*> canvases;
        engine::UITree::SortedCanvases(scene, true, canvases);
        const float area = static_cast<float>(w_) * static_cast<float>(h_);
        int layer = 0;
        for (engine::Canvas* canvas : canvases) {
            const float scale = canvas->ScaleFor(static_cast<float>(w_), static_cast<float>(h_));
            const engine::Vec2 size{static_cast<float>(w_) / scale, static_cast<float>(h_) / scale};
            engine::UITree::Walk(*canvas, size, [&](engine::SceneObject& obj, const engine::Rect& r) {
                const Box px{r.x * scale, r.y * scale, (r.x + r.width) * scale, (r.y + r.height) * scale};
                for (const auto& comp : obj.components()) {
                    engine::Component* c = comp.get();
                    if (c->IsDestroyRequested() || !c->enabled()) continue;
                    if (auto* img = dynamic_cast<engine::Image*>(c)) {
                        const float a = ImageAlpha(*img);
                        if (a <= 0.0f || px.x1 <= px.x0 || px.y1 <= px.y0) continue;
                        const float share = (px.x1 - px.x0) * (px.y1 - px.y0) / area;
                        if (share >= kBackdropShare && a >= kCoverAlpha) ++layer;
                        drawn_.push_back({&obj, false, px, a, {}, Path(obj), layer, scale});
                    } else if (auto* text = dynamic_cast<engine::Text*>(c)) {
                        if (text->text.empty() || text->color.a <= 0.0f) continue;
                        Drawn d{&obj, true, px, 1.0f, {}, Path(obj) + " \"" + engine::RichText::Strip(text->text) + "\"",
                                layer, scale};
                        std::vector<engine::TextRun> runs =
                            text->richText ? engine::RichText::Parse(text->text, text->color, text->bold)
                                           : std::vector<engine::TextRun>{{text->text, text->color, text->bold}};
                        engine::TextLayout::Params params;
                        params.fontSize = text->fontSize;
                        params.scale = scale;
                        params.alignment = text->alignment;
                        params.wrap = text->horizontalWrap;
                        params.lineSpacing = text->lineSpacing;
                        const engine::Rect rect{px.x0, px.y0, px.x1 - px.x0, px.y1 - px.y0};
                        for (const engine::PlacedGlyph& g : engine::TextLayout::Layout(runs, rect, params).glyphs)
                            d.glyphs.push_back({g.x0, g.y0, g.x1, g.y1});
                        drawn_.push_back(std::move(d));
                    }
                }
            });
        }
    }

    void Report(const std::string& what) { problems_.push_back(what); }

    // An opaque image drawn after `below` and before `above` that hides `where`.
    bool Hidden(size_t below, size_t above, const Box& where) const {
        for (size_t k = below + 1; k < above; ++k) {
            const Drawn& d = drawn_[k];
            if (!d.text && d.alpha >= kOpaque && d.box.Contains(where)) return true;
        }
        return false;
    }

    void Check() {
        const Box window{0, 0, static_cast<float>(w_), static_cast<float>(h_)};
        for (size_t i = 0; i < drawn_.size(); ++i) {
            const Drawn& t = drawn_[i];
            if (!t.text) continue;
            const float slack = kSlack * t.scale;
            const Box loose{t.box.x0 - slack, t.box.y0 - slack, t.box.x1 + slack, t.box.y1 + slack};
            bool clipped = false, overflow = false;
            for (const Box& g : t.glyphs) {
                clipped = clipped || !Box{window.x0 - 1, window.y0 - 1, window.x1 + 1, window.y1 + 1}.Contains(g);
                overflow = overflow || !loose.Contains(g);
            }
            if (clipped) Report("clipped by the window: " + t.label);
            else if (overflow) Report("runs out of its box: " + t.label);

            for (size_t j = i + 1; j < drawn_.size(); ++j) {
                const Drawn& o = drawn_[j];
                if (o.text) {
                    bool reported = false;
                    for (const Box& a : t.glyphs) {
                        for (const Box& b : o.glyphs)
                            if (a.Overlaps(b) && !Hidden(i, j, a.Intersect(b))) {
                                Report("overlaps " + o.label + ": " + t.label);
                                reported = true;
                                break;
                            }
                        if (reported) break;
                    }
                } else if (o.layer == t.layer && o.alpha >= kCoverAlpha && !IsAncestor(*o.obj, *t.obj)) {
                    for (const Box& g : t.glyphs)
                        if (g.Overlaps(o.box, 1.0f)) {
                            Report("covered by " + o.label + ": " + t.label);
                            break;
                        }
                }
            }
        }
    }

    static bool IsAncestor(const engine::SceneObject& maybe, const engine::SceneObject& of) {
        for (const engine::Transform* t = of.transform().parent(); t; t = t->parent())
            if (&t->gameObject() == &maybe) return true;
        return false;
    }

    int w_, h_;
    std::vector<Drawn> drawn_;
    std::vector<std::string> problems_;
};

}  // namespace content_test
