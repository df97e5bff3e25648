// TextLayout: places the glyphs of rich-text runs inside a rect: line breaks at '\n', word wrap
// at spaces (and between CJK characters), the Text's alignment and line spacing.
#pragma once

#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace engine {

struct PlacedGlyph {
    // Screen pixels, origin bottom-left.
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    Color color;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    int lines = 0;
    float width = 0;   // widest line, pixels
    float height = 0;  // all lines, pixels
};

class TextLayout {
public:
    struct Params {
        int fontSize = 24;       // reference pixels
        float scale = 1.0f;      // screen pixels per reference pixel
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool wrap = true;
        float lineSpacing = 1.0f;
        float alpha = 1.0f;      // multiplies every run's colour alpha
    };
    // `rect` in screen pixels, origin bottom-left.
    static TextLayoutResult Layout(const std::vector<TextRun>& runs, const Rect& rect, const Params& params);
};

}  // namespace engine
