/*
 * Lays out text in two passes. The first walks the code points of all runs, appending items to the
 * last line and opening new lines as it goes, so one line can mix sizes and colours. The second,
 * once the total height is known, aligns each line in the rect and emits its glyph quads. y grows
 * upwards, so lines go down by subtracting.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

namespace {

// A line may break on either side of these code points without a space. The ranges take in CJK
// punctuation and full-width forms too.
bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

struct Item {
    uint32_t cp;
    Glyph glyph;  // copied: the atlas may be rebuilt while a frame is laid out
    int px;
    Color color;
    float x = 0;  // pen position within its line
};

// `width` is the pen position after the last item; the three metrics are the largest of the sizes
// used on the line.
struct Line {
    std::vector<Item> items;
    float width = 0;
    float ascent = 0, descent = 0, gap = 0;
};

}  // namespace

TextLayoutResult TextLayout::Layout(const std::vector<TextRun>& runs, const Rect& rect, const Params& p) {
    TextLayoutResult result;
    FontLibrary& fonts = FontLibrary::Get();
    if (!fonts.available()) return result;

    // A zero, negative or non-finite scale falls back to 1, so no NaN reaches the rounding below.
    const float scale = p.scale > 0 && std::isfinite(p.scale) ? p.scale : 1.0f;
    const int basePx = std::clamp(static_cast<int>(std::lround(std::max(1, p.fontSize) * scale)),
                                  FontLibrary::kMinPixelSize, FontLibrary::kMaxPixelSize);
    const float maxWidth = p.wrap ? rect.width : INFINITY;

    // There is always at least one line, so lines.back() is valid and empty text still has a
    // height.
    std::vector<Line> lines(1);
    auto metricsInto = [&](Line& line, int px) {
        FontMetrics m = fonts.Metrics(px);
        line.ascent = std::max(line.ascent, m.ascent);
        line.descent = std::max(line.descent, m.descent);
        line.gap = std::max(line.gap, m.lineGap);
    };
    metricsInto(lines.back(), basePx);

    auto breakLine = [&](int px) {
        lines.emplace_back();
        metricsInto(lines.back(), px);
    };

    for (const TextRun& run : runs) {
        int px = run.size > 0 ? std::clamp(static_cast<int>(std::lround(run.size * scale)), FontLibrary::kMinPixelSize,
                                           FontLibrary::kMaxPixelSize)
                              : basePx;
        Color col = run.color;
        col.a *= p.alpha;
        size_t i = 0;
        while (i < run.text.size()) {
            uint32_t cp = DecodeUtf8(run.text, i);
            if (cp == '\r') continue;
            if (cp == '\n') {
                breakLine(px);
                continue;
            }
            if (cp == '\t') cp = ' ';
            Line* line = &lines.back();
            metricsInto(*line, px);
            Item item{cp, fonts.GetGlyph(cp, px, run.bold), px, col};
            // A space never starts a wrap, so it may hang past the edge. An empty line takes its
            // first glyph however wide, so a narrow rect makes no empty lines.
            if (line->width + item.glyph.advance > maxWidth && !line->items.empty() && cp != ' ') {
                // Wrap at the last space, or between CJK characters, or (a word longer than the
                // line) right here.
                size_t cut = line->items.size();
                // With "ab c" on the line and "d" overflowing, the search stops at the space,
                // index 2: cut is 3 and "c" is carried down.
                for (size_t k = line->items.size(); k-- > 0;) {
                    const Item& it = line->items[k];
                    if (it.cp == ' ') {
                        cut = k + 1;
                        break;
                    }
                    if (IsCjk(it.cp) || IsCjk(cp)) {
                        cut = k + 1;
                        break;
                    }
                }
                std::vector<Item> carried(line->items.begin() + static_cast<long>(cut), line->items.end());
                line->items.resize(cut);
                while (!line->items.empty() && line->items.back().cp == ' ') line->items.pop_back();
                // The trimmed spaces must not count, or centred and right-aligned lines would sit
                // too far left.
                line->width = line->items.empty() ? 0 : line->items.back().x + line->items.back().glyph.advance;
                breakLine(px);
                // Adding a line may move the others in memory, so the old pointer is no longer
                // valid.
                line = &lines.back();
                for (Item& c : carried) {
                    c.x = line->width;
                    line->width += c.glyph.advance;
                    metricsInto(*line, c.px);
                    line->items.push_back(c);
                }
            }
            if (cp == ' ' && line->items.empty() && lines.size() > 1 && p.wrap) continue;  // no space opens a wrapped line
            item.x = line->width;
            line->width += item.glyph.advance;
            line->items.push_back(item);
        }
    }

    float total = 0;
    for (const Line& l : lines) total += (l.ascent + l.descent + l.gap) * p.lineSpacing;
    // The last line needs no gap below it.
    total -= lines.back().gap * p.lineSpacing;

    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, which gives column 2,
    // row 1.
    int a = static_cast<int>(p.alignment);
    int col = a % 3, row = a / 3;  // 0 upper/left, 1 middle/center, 2 lower/right
    // For a rect from y 0 to 100 and a total of 40, the top is 100, 70 or 40.
    float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + (rect.height + total) * 0.5f : rect.y + total;

    float y = top;
    for (const Line& l : lines) {
        float baseline = y - l.ascent;
        float left = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - l.width) * 0.5f : rect.x + rect.width - l.width;
        // Whole pixels keep glyphs crisp.
        left = std::round(left);
        baseline = std::round(baseline);
        for (const Item& it : l.items) {
            const Glyph& g = it.glyph;
            if (g.u1 <= g.u0) continue;
            result.glyphs.push_back({left + it.x + g.x0, baseline - g.y1, left + it.x + g.x1, baseline - g.y0, g.u0, g.v0,
                                     g.u1, g.v1, it.color});
        }
        result.width = std::max(result.width, l.width);
        y -= (l.ascent + l.descent + l.gap) * p.lineSpacing;
    }
    result.lines = static_cast<int>(lines.size());
    result.height = total;
    return result;
}

}  // namespace engine
