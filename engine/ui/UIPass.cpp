/*
 * Walks the scene's canvases and appends the quads to draw, back to front, to the caller's list.
 * Each canvas is first placed on the frame as a scale and an offset; the rects of its elements are
 * then mapped from reference to frame pixels and turned into shape or glyph quads by component
 * type. Button tints are gathered before the walk so that graphics can look theirs up. Text
 * layouts are kept in a cache that outlives the pass, and BeginPass and EndPass must enclose its
 * use so that unused entries go.
 */
#include "engine/ui/UIPass.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UITree.h"

namespace engine {

namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A reference point p lands on frame pixel o + p * scale; overlay canvases keep the offset at 0.
struct CanvasPlacement {
    float scale = 1;
    float ox = 0, oy = 0;  // frame pixels (origin bottom-left) of the canvas's bottom-left corner
    Vec2 size;             // reference pixels
};

// The camera world-space canvases face, with its view matrix worked out once per pass.
struct Viewer {
    const Camera* camera = nullptr;
    Mat4 view;
};

// Returns false when the canvas is to be skipped; `out` may be partly filled by then.
bool Place(const Canvas& canvas, int w, int h, const Viewer& viewer, CanvasPlacement& out) {
    if (canvas.renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
        out.scale = canvas.ScaleFor(static_cast<float>(w), static_cast<float>(h));
        out.size = {static_cast<float>(w) / out.scale, static_cast<float>(h) / out.scale};
        return true;
    }
    // World space: a panel centred on the object, sized by its distance, facing the viewer.
    const Camera* cam = viewer.camera;
    // The current camera may belong to another scene, and its view does not apply to this canvas.
    if (!cam || &cam->gameObject().scene() != &canvas.gameObject().scene()) return false;
    Vec3 v = viewer.view.MultiplyPoint(canvas.transform().position());
    // With a near plane of 0 or more this also keeps v.z positive, which the divisions below need.
    if (v.z <= cam->nearClipPlane || v.z >= cam->farClipPlane) return false;
    // The clamp keeps the tangent finite and above 0, whatever field of view the camera holds.
    float tanHalf = std::tan(std::clamp(cam->fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
    float aspect = static_cast<float>(w) / static_cast<float>(std::max(1, h));
    float ndcX = v.x / (v.z * tanHalf * aspect), ndcY = v.y / (v.z * tanHalf);
    float px = (ndcX * 0.5f + 0.5f) * static_cast<float>(w), py = (ndcY * 0.5f + 0.5f) * static_cast<float>(h);
    // At a 90 degree field of view tanHalf is 1, so 10 units away a frame 1000 pixels high has 50
    // pixels per unit.
    float pixelsPerUnit = static_cast<float>(h) / (2.0f * tanHalf * v.z);
    out.scale = canvas.worldUnitsPerPixel * pixelsPerUnit * std::fabs(canvas.transform().lossyScale().x);
    // The cap grows with the frame's height, so a panel close to the camera is held to the same
    // share of the screen at each resolution. A maxScale of 0 or less means no cap.
    if (canvas.maxScale > 0.0f)
        out.scale = std::min(out.scale, canvas.maxScale * static_cast<float>(h) / Canvas::kDefaultHeight);
    out.size = canvas.referenceResolution;
    out.ox = px - out.size.x * out.scale * 0.5f;
    out.oy = py - out.size.y * out.scale * 0.5f;
    // Written as a negation so that a NaN scale is rejected too.
    if (!(out.scale > 0) || !std::isfinite(out.scale)) return false;
    // A panel wholly off the screen (a health bar beside the view) draws nothing: skip its walk.
    const float right = out.ox + out.size.x * out.scale, top = out.oy + out.size.y * out.scale;
    return right >= 0 && top >= 0 && out.ox <= static_cast<float>(w) && out.oy <= static_cast<float>(h);
}

// Leaves the fill fields at UIQuad's defaults; filled images set them afterwards.
UIQuad ShapeQuad(const Rect& r, Color c, int shape) {
    UIQuad q;
    q.kind = UIQuad::Kind::Shape;
    q.x0 = r.x;
    q.y0 = r.y;
    q.x1 = r.x + r.width;
    q.y1 = r.y + r.height;
    q.color = c;
    q.shape = shape;
    return q;
}

// Laid-out text, memoised per Text component: the key holds everything the layout depends on,
// so an entry is reused only when it would come out the same. Entries not used in a pass go.
struct TextKey {
    std::string text;
    Color color;
    int fontSize;
    float scale;
    TextAnchor alignment;
    bool wrap, rich, bold;
    float lineSpacing;
    Rect rect;
    // The glyphs hold atlas coordinates, so a layout from another atlas generation must not match.
    uint64_t atlasGeneration;
    // Floats are compared exactly: the layout rounds to whole pixels, so even a small move of the
    // rect can change its result.
    bool operator==(const TextKey& o) const {
        return text == o.text && color == o.color && fontSize == o.fontSize && scale == o.scale &&
               alignment == o.alignment && wrap == o.wrap && rich == o.rich && bold == o.bold &&
               lineSpacing == o.lineSpacing && rect.x == o.rect.x && rect.y == o.rect.y &&
               rect.width == o.rect.width && rect.height == o.rect.height && atlasGeneration == o.atlasGeneration;
    }
};

struct TextEntry {
    TextKey key;
    std::vector<PlacedGlyph> glyphs;
    uint64_t usedInPass = 0;
};

class TextCache {
public:
    void BeginPass() { ++pass_; }
    // The returned reference lies inside the map's entry: adding other texts leaves it valid, but
    // this text's next layout replaces the glyphs and EndPass may erase them.
    const std::vector<PlacedGlyph>& Glyphs(const Text& text, const Rect& px, float scale, Color col) {
        // Entries are found by address, so a new Text may meet the entry of a destroyed one; the
        // key comparison below decides whether it still fits.
        TextEntry& e = entries_[&text];
        e.usedInPass = pass_;
        // The key is built in a member so that its string can reuse its buffer when an unchanged
        // text is checked each pass.
        scratch_.text = text.text;
        scratch_.color = col;
        scratch_.fontSize = text.fontSize;
        scratch_.scale = scale;
        scratch_.alignment = text.alignment;
        scratch_.wrap = text.horizontalWrap;
        scratch_.rich = text.richText;
        scratch_.bold = text.bold;
        scratch_.lineSpacing = text.lineSpacing;
        scratch_.rect = px;
        scratch_.atlasGeneration = FontLibrary::Get().atlasGeneration();
        // An empty result is never reused, so a text laid out while no font was available is tried
        // again.
        if (!e.glyphs.empty() && e.key == scratch_) return e.glyphs;
        // Runs are parsed with an opaque colour and the layout multiplies the alpha in. Spans with
        // a colour tag thus fade with the rest, and alpha is not applied twice.
        Color opaque{col.r, col.g, col.b, 1.0f};
        std::vector<TextRun> runs = text.richText ? RichText::Parse(text.text, opaque, text.bold)
                                                  : std::vector<TextRun>{{text.text, opaque, text.bold}};
        TextLayout::Params params;
        params.fontSize = text.fontSize;
        params.scale = scale;
        params.alignment = text.alignment;
        params.wrap = text.horizontalWrap;
        params.lineSpacing = text.lineSpacing;
        params.alpha = col.a;
        e.glyphs = TextLayout::Layout(runs, px, params).glyphs;
        // Laying out may have emptied the atlas: key the entry by the generation it ended in.
        scratch_.atlasGeneration = FontLibrary::Get().atlasGeneration();
        e.key = scratch_;
        return e.glyphs;
    }
    void EndPass() {
        // This also drops the entries of destroyed texts; the pointers serve only as keys and are
        // not followed.
        std::erase_if(entries_, [&](const auto& kv) { return kv.second.usedInPass != pass_; });
    }

private:
    std::unordered_map<const Text*, TextEntry> entries_;
    TextKey scratch_{};
    uint64_t pass_ = 0;
};

TextCache& Texts() {
    static TextCache cache;
    return cache;
}

}  // namespace

void UIPass::Build(Scene& scene, int w, int h, std::vector<UIQuad>& out) {
    std::vector<Canvas*> canvases = UITree::SortedCanvases(scene);
    if (canvases.empty()) return;
    FontLibrary::Get().BeginFrame();

    // Buttons tint their target graphics by state (the listed buttons: enabled, on active objects).
    static std::vector<std::pair<const Graphic*, Color>> tints;
    // The storage is kept between passes, but the pointers in it hold for one pass only.
    tints.clear();
    if (const UIEventSystem* events = scene.FindSystem<UIEventSystem>())
        for (const Button* b : events->enabledButtons())
            if (!b->IsDestroyRequested() && !b->gameObject().IsDestroyRequested())
                if (const Graphic* g = b->TargetGraphic()) tints.emplace_back(g, b->CurrentTint());
    // Sorted by address for the binary search in `tinted`, which returns the colour unchanged for
    // a graphic that no button targets.
    std::sort(tints.begin(), tints.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto tinted = [&](const Graphic& g, Color c) {
        auto it = std::lower_bound(tints.begin(), tints.end(), &g,
                                   [](const auto& e, const Graphic* key) { return e.first < key; });
        return it == tints.end() || it->first != &g ? c : Mul(c, it->second);
    };

    Viewer viewer;
    viewer.camera = Camera::current();
    if (viewer.camera) viewer.view = viewer.camera->worldToCameraMatrix();
    TextCache& texts = Texts();
    texts.BeginPass();

    // The world's canvases (bars over heads) first: whatever their order, the HUD covers them.
    std::stable_partition(canvases.begin(), canvases.end(),
                          [](const Canvas* c) { return c->renderMode == Canvas::RenderMode::WorldSpace; });
    // The partition is stable, so each of the two groups keeps its sorted order.
    for (const Canvas* canvas : canvases) {
        CanvasPlacement place;
        if (!Place(*canvas, w, h, viewer, place)) continue;
        UITree::Walk(*canvas, place.size, [&](SceneObject& obj, const Rect& r) {
            // With an offset of 100 and a scale of 2, an element at x 10 starts at pixel 120.
            Rect px{place.ox + r.x * place.scale, place.oy + r.y * place.scale, r.width * place.scale,
                    r.height * place.scale};
            for (const auto& comp : obj.components()) {
                Component* c = comp.get();
                if (c->IsDestroyRequested() || !c->enabled()) continue;
                if (auto* img = ComponentAs<Image>(c)) {
                    Color col = img->color;
                    // Shape 0 is Rect, so an image without a sprite is drawn as a plain rectangle.
                    int shape = 0;
                    if (img->sprite) {
                        col = Mul(col, img->sprite->tint);
                        // The quad carries the shape as a bare number, so the order of
                        // Sprite::Shape matters to whatever reads it.
                        shape = static_cast<int>(img->sprite->shape);
                    }
                    col = tinted(*img, col);
                    if (col.a <= 0 || px.width <= 0 || px.height <= 0) continue;
                    UIQuad q = ShapeQuad(px, col, shape);
                    if (img->type == Image::Type::Filled) {
                        if (img->fillAmount() <= 0) continue;
                        q.fillMethod = static_cast<int>(img->fillMethod);
                        q.fillOrigin = img->fillOrigin;
                        q.fillAmount = img->fillAmount();
                    }
                    out.push_back(q);
                } else if (auto* text = ComponentAs<Text>(c)) {
                    if (text->text.empty()) continue;
                    Color col = tinted(*text, text->color);
                    if (col.a <= 0) continue;
                    // The layout is already in frame pixels, so the quads take its positions as
                    // they are.
                    for (const PlacedGlyph& g : texts.Glyphs(*text, px, place.scale, col)) {
                        UIQuad q;
                        q.kind = UIQuad::Kind::Glyph;
                        q.x0 = g.x0;
                        q.y0 = g.y0;
                        q.x1 = g.x1;
                        q.y1 = g.y1;
                        q.u0 = g.u0;
                        q.v0 = g.v0;
                        q.u1 = g.u1;
                        q.v1 = g.v1;
                        q.color = g.color;
                        out.push_back(q);
                    }
                } else if (auto* slider = ComponentAs<Slider>(c)) {
                    if (UIRect* fill = slider->fillRect.Get()) {
                        // Children are laid out after this element: the fill follows the value now.
                        fill->anchorMin.x = 0.0f;
                        // Writing the anchors during the walk works because parents are visited
                        // first. At a normalised value of 0.25 the fill is anchored from 0 to
                        // 0.25.
                        fill->anchorMax.x = slider->normalizedValue();
                        continue;
                    }
                    // Without a fill rect the slider draws both parts itself: a bar 200 pixels
                    // wide at 0.25 gets a 50 pixel fill over its background.
                    if (px.width <= 0 || px.height <= 0) continue;
                    out.push_back(ShapeQuad(px, slider->backgroundColor, 0));
                    float v = math::Clamp01(slider->normalizedValue());
                    if (v > 0) out.push_back(ShapeQuad({px.x, px.y, px.width * v, px.height}, slider->fillColor, 0));
                }
            }
        });
    }
    // Has to follow the last canvas, since texts not yet reached would still carry an older pass
    // number and be erased.
    texts.EndPass();
}

}  // namespace engine
