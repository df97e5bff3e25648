// FontLibrary: the UI's fonts, found on the system, rasterised with stb_truetype into one glyph
// atlas. A regular and a bold face (DejaVu Sans, or another common sans face) and a fallback
// face for the glyphs they lack (a CJK font such as WenQuanYi Micro Hei).
//
// Fonts are searched by file name in the standard font folders, where the distributions' font
// packages put them: $GEARSHIFT_FONT_DIR when set, then $XDG_DATA_HOME/fonts (~/.local/share/fonts),
// ~/.fonts, and fonts/ under each $XDG_DATA_DIRS entry (default /usr/local/share:/usr/share).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

struct Glyph {
    // Placement relative to the pen on the baseline, in pixels (+y down, as the rasteriser).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float advance = 0;
    // Atlas texture coordinates (0..1); equal when the glyph has no pixels (a space).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct FontMetrics {
    float ascent = 0;   // pixels above the baseline
    float descent = 0;  // pixels below (positive)
    float lineGap = 0;
};

class FontLibrary {
public:
    static constexpr int kAtlasSize = 2048;
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;

    static FontLibrary& Get();
    ~FontLibrary();

    // Whether a face was found; without one, text is not drawn (a warning is logged once).
    bool available();
    // Paths of the faces in use: regular, bold, fallback (empty when missing).
    std::vector<std::string> facePaths();

    // The glyph of `codepoint` at `pixelSize`, from the first face that has it (bold first when
    // asked). Characters no face has come out as the regular face's missing-glyph box.
    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize, bool bold);
    FontMetrics Metrics(int pixelSize);
    // True when some face has a glyph for `codepoint`.
    bool HasGlyph(uint32_t codepoint);

    // Starts a frame of text: when the atlas is getting full it is emptied now, so glyphs placed
    // during the frame stay valid until it is drawn.
    void BeginFrame();
    GlyphAtlasView Atlas() const;
    // Changes whenever the atlas was emptied: glyphs placed before then are no longer valid.
    uint64_t atlasGeneration() const;

private:
    FontLibrary();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Decodes one UTF-8 character at text[i] and advances i; malformed bytes read as U+FFFD.
uint32_t DecodeUtf8(const std::string& text, size_t& i);

}  // namespace engine
