/*
 * Finds font files on the system, turns characters into bitmaps on demand and packs them into one
 * shared atlas. Callers reach a single FontLibrary, whose faces are loaded by the first call that
 * needs them. GetGlyph looks in the glyph cache, then chooses a face, rasterises and stores the
 * result. Emptying the atlas also empties the cache, so glyph references and texture coordinates
 * obtained earlier must not be used after that. BeginFrame should therefore run before a frame's
 * first glyph is requested. The file ends with the UTF-8 decoder that supplies code points.
 */
#include "engine/ui/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Preferred files, best first. Debian's fonts-dejavu-core and fonts-wqy-microhei come first;
// the others are what other distributions ship in the same roles.
const char* const kRegularNames[] = {"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "FreeSans.ttf",
                                     "NotoSans-Regular.ttf", "Vera.ttf"};
const char* const kBoldNames[] = {"DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf", "FreeSansBold.ttf",
                                  "NotoSans-Bold.ttf", "VeraBd.ttf"};
const char* const kFallbackNames[] = {"wqy-microhei.ttc", "wqy-zenhei.ttc", "NotoSansCJK-Regular.ttc",
                                      "NotoSansSC-Regular.otf", "DroidSansFallbackFull.ttf",
                                      "DroidSansFallback.ttf", "uming.ttc"};
// A character the fallback face must have: the first of the coin store's buy label.
constexpr uint32_t kCjkProbe = 0x4E70;
// Share of the atlas height in use at which BeginFrame empties it: 0.75 * 2048 = row 1536.
constexpr float kAtlasResetFill = 0.75f;

// The order is the precedence, because IndexFonts keeps the first file of each name. A variable
// set to an empty string counts as unset.
std::vector<fs::path> FontFolders() {
    std::vector<fs::path> dirs;
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    if (std::string d = env("GEARSHIFT_FONT_DIR"); !d.empty()) dirs.emplace_back(d);
    std::string home = env("HOME");
    if (std::string d = env("XDG_DATA_HOME"); !d.empty())
        dirs.push_back(fs::path(d) / "fonts");
    else if (!home.empty())
        dirs.push_back(fs::path(home) / ".local/share/fonts");
    if (!home.empty()) dirs.push_back(fs::path(home) / ".fonts");
    std::string dataDirs = env("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    // Splits at ':' and skips empty entries, so "/a::/b" gives /a/fonts and /b/fonts. After the
    // last entry, start becomes size + 1 and ends the loop.
    while (start <= dataDirs.size()) {
        size_t end = dataDirs.find(':', start);
        if (end == std::string::npos) end = dataDirs.size();
        if (end > start) dirs.push_back(fs::path(dataDirs.substr(start, end - start)) / "fonts");
        start = end + 1;
    }
    return dirs;
}

// Every font file under the folders, by file name (the first folder wins).
std::unordered_map<std::string, fs::path> IndexFonts() {
    std::unordered_map<std::string, fs::path> index;
    for (const fs::path& dir : FontFolders()) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
        // An error while walking ends this folder only; what was indexed before it stays, and the
        // next folder starts with a fresh error code.
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (!it->is_regular_file(fe)) continue;
            index.try_emplace(it->path().filename().string(), it->path());
        }
    }
    return index;
}

bool ReadFile(const fs::path& p, std::vector<unsigned char>& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !out.empty();
}

// A font file held in memory with its parsed tables. `info` points into `data`, so the bytes must
// live as long as the face is used.
struct Face {
    std::string path;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;

    bool Load(const fs::path& p) {
        if (!ReadFile(p, data)) return false;
        // Index 0 selects the first font of a collection (.ttc); a plain font file has just that
        // one.
        int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) return false;
        path = p.string();
        ok = true;
        return true;
    }
};

}  // namespace

struct FontLibrary::Impl {
    bool loaded = false;
    bool warned = false;
    Face faces[3];  // regular, bold, fallback
    std::vector<uint8_t> atlas = std::vector<uint8_t>(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    uint64_t version = 1;
    uint64_t generation = 1;
    int penX = 1, penY = 1, shelfH = 0;
    std::unordered_map<uint64_t, Glyph> glyphs;

    void Load() {
        if (loaded) return;
        // Set before the search, so a system without fonts is not scanned again on every call.
        loaded = true;
        auto index = IndexFonts();
        auto pick = [&](Face& face, const auto& names, bool needCjk) {
            for (const char* n : names) {
                auto it = index.find(n);
                if (it == index.end()) continue;
                Face f;
                if (!f.Load(it->second)) continue;
                // Glyph index 0 means the face lacks the character; the next name in the list is
                // then tried.
                if (needCjk && stbtt_FindGlyphIndex(&f.info, static_cast<int>(kCjkProbe)) == 0) continue;
                face = std::move(f);
                // The info points into `data`, which moved with it; set it up again.
                stbtt_InitFont(&face.info, face.data.data(), stbtt_GetFontOffsetForIndex(face.data.data(), 0));
                return;
            }
        };
        pick(faces[0], kRegularNames, false);
        pick(faces[1], kBoldNames, false);
        pick(faces[2], kFallbackNames, true);
        if (!faces[0].ok && faces[2].ok) {
            // Only a CJK face: it covers Latin too.
            faces[0] = std::move(faces[2]);
            // Moving leaves `ok` true in the source. Without this reset, lookups would go on to
            // query a fallback face that has no data.
            faces[2] = Face{};
            stbtt_InitFont(&faces[0].info, faces[0].data.data(), stbtt_GetFontOffsetForIndex(faces[0].data.data(), 0));
        }
    }

    // Starts the atlas afresh. `version` moves with every change of the pixels, `generation` only
    // here, which lets callers tell added glyphs from lost ones.
    void ClearAtlas() {
        std::fill(atlas.begin(), atlas.end(), 0);
        glyphs.clear();
        penX = penY = 1;
        shelfH = 0;
        ++version;
        ++generation;
    }

    // Room for a w x h bitmap; false when the atlas is full.
    bool Place(int w, int h, int& x, int& y) {
        if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
        // Glyphs are packed in rows, each as tall as its tallest glyph, with one pixel between
        // neighbours. A 10x12 glyph placed at (1, 1) moves penX to 12; if nothing taller follows,
        // the next row starts at y = 1 + 12 + 1 = 14.
        if (penX + w + 1 > kAtlasSize) {
            penX = 1;
            penY += shelfH + 1;
            shelfH = 0;
        }
        if (penY + h + 1 > kAtlasSize) return false;
        x = penX;
        y = penY;
        penX += w + 1;
        shelfH = std::max(shelfH, h);
        return true;
    }

    // Builds the glyph for one face and size, writing its pixels to the atlas. The advance is set
    // first, so a glyph without pixels, such as a space, still moves the pen and takes no atlas
    // room.
    Glyph Rasterise(const Face& face, int glyphIndex, int px) {
        Glyph g;
        float scale = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(px));
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&face.info, glyphIndex, &adv, &lsb);
        g.advance = static_cast<float>(adv) * scale;
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&face.info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0) return g;
        int ax = 0, ay = 0;
        if (!Place(w, h, ax, ay)) {
            // A full atlas is emptied and the placement tried once more. Glyphs handed out earlier
            // lose their pixels, which atlasGeneration reveals. A bitmap too large even for an
            // empty atlas yields a glyph with only its advance.
            ClearAtlas();
            if (!Place(w, h, ax, ay)) return g;
        }
        stbtt_MakeGlyphBitmap(&face.info, &atlas[static_cast<size_t>(ay) * kAtlasSize + ax], w, h, kAtlasSize, scale,
                              scale, glyphIndex);
        ++version;
        const float inv = 1.0f / kAtlasSize;
        g.x0 = static_cast<float>(x0);
        g.y0 = static_cast<float>(y0);
        g.x1 = static_cast<float>(x1);
        g.y1 = static_cast<float>(y1);
        g.u0 = static_cast<float>(ax) * inv;
        g.v0 = static_cast<float>(ay) * inv;
        g.u1 = static_cast<float>(ax + w) * inv;
        g.v1 = static_cast<float>(ay + h) * inv;
        return g;
    }
};

FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

bool FontLibrary::available() {
    impl_->Load();
    if (!impl_->faces[0].ok && !impl_->warned) {
        impl_->warned = true;
        Log::Warning("No UI font was found in the system's font folders: text is not drawn");
    }
    return impl_->faces[0].ok;
}

std::vector<std::string> FontLibrary::facePaths() {
    impl_->Load();
    return {impl_->faces[0].path, impl_->faces[1].path, impl_->faces[2].path};
}

bool FontLibrary::HasGlyph(uint32_t cp) {
    impl_->Load();
    for (const Face& f : impl_->faces)
        if (f.ok && stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp)) != 0) return true;
    return false;
}

const Glyph& FontLibrary::GetGlyph(uint32_t cp, int px, bool bold) {
    static const Glyph kNone;
    Impl& m = *impl_;
    m.Load();
    if (!m.faces[0].ok) return kNone;
    px = std::clamp(px, kMinPixelSize, kMaxPixelSize);
    if (cp > 0x10FFFF) cp = 0xFFFD;
    // The size needs at most 9 bits, so size and bold flag stay below bit 16 and keys cannot
    // collide. 'A' (0x41) at 16 px in bold gives 0x410021.
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | (static_cast<uint64_t>(px) << 1) | (bold ? 1u : 0u);
    if (auto it = m.glyphs.find(key); it != m.glyphs.end()) return it->second;

    // Bold tries bold, regular, fallback. Otherwise the regular face simply comes up twice before
    // the fallback.
    int order[3] = {bold ? 1 : 0, 0, 2};
    const Face* face = &m.faces[0];
    // Index 0 in the regular face is its missing-glyph box, used when the loop finds no face with
    // the character.
    int index = 0;
    for (int k : order) {
        const Face& f = m.faces[k];
        if (!f.ok) continue;
        if (int g = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp)); g != 0) {
            face = &f;
            index = g;
            break;
        }
    }
    // Rasterise finishes before the insertion, so an atlas reset inside it cannot drop the new
    // entry. References into the map survive later insertions, but not ClearAtlas.
    return m.glyphs.emplace(key, m.Rasterise(*face, index, px)).first->second;
}

FontMetrics FontLibrary::Metrics(int px) {
    impl_->Load();
    FontMetrics fm;
    const Face& f = impl_->faces[0];
    if (!f.ok) {
        // Without a font, estimated metrics still give layout a line height: 20 px becomes 16
        // above and 4 below the baseline.
        fm.ascent = static_cast<float>(px) * 0.8f;
        fm.descent = static_cast<float>(px) * 0.2f;
        return fm;
    }
    px = std::clamp(px, kMinPixelSize, kMaxPixelSize);
    float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(px));
    int a, d, g;
    stbtt_GetFontVMetrics(&f.info, &a, &d, &g);
    fm.ascent = static_cast<float>(a) * scale;
    // stb_truetype gives descent as a negative number below the baseline; FontMetrics keeps it
    // positive.
    fm.descent = static_cast<float>(-d) * scale;
    fm.lineGap = static_cast<float>(g) * scale;
    return fm;
}

void FontLibrary::BeginFrame() {
    Impl& m = *impl_;
    // penY is the top of the current row, so the check measures filled rows, not the exact area
    // used.
    if (m.penY > static_cast<int>(kAtlasResetFill * kAtlasSize)) m.ClearAtlas();
}

uint64_t FontLibrary::atlasGeneration() const { return impl_->generation; }

GlyphAtlasView FontLibrary::Atlas() const {
    return {impl_->atlas.data(), kAtlasSize, kAtlasSize, impl_->version};
}

// The caller must ensure i < s.size(). Each path advances i by at least one byte, so a loop over
// the string ends even on malformed input.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte sets the length. Stray continuation bytes and 0xC0 or 0xC1 get 0, as does
    // nothing that can start a valid character.
    int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits; each later byte adds six. E4 B9 B0 gives 0x4, then 0x39
    // and 0x30, which make 0x4E70.
    uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = byte(i + static_cast<size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence can still be read
            // as a character of its own.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(len);
    return cp;
}

}  // namespace engine
