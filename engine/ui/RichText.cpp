/*
 * Splits marked-up text into styled runs in a single pass from left to right. Parse keeps a stack
 * of open tags, each holding the complete style inside it, so closing a tag restores the outer
 * style just by shortening the stack. Plain text gathers in a span from plainStart and becomes a
 * run when a valid tag or the end of the text is reached. A rejected tag leaves that span alone
 * and so stays in the output as written. Strip uses the same parser, so both agree on what counts
 * as a tag.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace engine {

namespace {

enum class TagKind { Color, Bold, Italic, Size };

struct Style {
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 0;
    bool operator==(const Style&) const = default;
};

struct OpenTag {
    TagKind kind;
    Style style;  // the style inside this tag
};

constexpr int kMaxSize = 500;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool TagKindOf(std::string_view name, TagKind& kind) {
    if (EqualsNoCase(name, "color")) kind = TagKind::Color;
    else if (EqualsNoCase(name, "b")) kind = TagKind::Bold;
    else if (EqualsNoCase(name, "i")) kind = TagKind::Italic;
    else if (EqualsNoCase(name, "size")) kind = TagKind::Size;
    else return false;
    return true;
}

std::string_view Unquote(std::string_view v) {
    // Both ends must carry the same quote. The length check keeps a lone quote character from
    // serving as both; a mismatched quote stays in the value and makes it invalid.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// Applies the opening tag `content` (between '<' and '>') to `style`; false when it is no valid tag.
bool ApplyOpening(std::string_view content, Style& style, TagKind& kind) {
    size_t eq = content.find('=');
    // Without '=', eq is npos and the name is the whole content. Spaces are not trimmed, so "< b>"
    // is no tag.
    std::string_view name = content.substr(0, eq);
    if (!TagKindOf(name, kind)) return false;
    bool hasValue = eq != std::string_view::npos;
    std::string_view value = hasValue ? Unquote(content.substr(eq + 1)) : std::string_view{};
    switch (kind) {
        case TagKind::Bold:
            if (hasValue) return false;
            style.bold = true;
            return true;
        case TagKind::Italic:
            if (hasValue) return false;
            style.italic = true;
            return true;
        case TagKind::Color: {
            Color c;
            if (!hasValue || !RichText::ParseColor(value, c)) return false;
            style.color = c;
            return true;
        }
        case TagKind::Size: {
            // Four digits at most keep n far from overflow; the range check then decides. "0500"
            // passes as 500, while "501" is refused.
            if (!hasValue || value.empty() || value.size() > 4) return false;
            int n = 0;
            for (char ch : value) {
                if (ch < '0' || ch > '9') return false;
                n = n * 10 + (ch - '0');
            }
            if (n < 1 || n > kMaxSize) return false;
            style.size = n;
            return true;
        }
    }
    return false;
}

}  // namespace

bool RichText::ParseColor(std::string_view v, Color& out) {
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static constexpr Named kNames[] = {
        {"aqua", 0x00ffff},   {"black", 0x000000},  {"blue", 0x0000ff},      {"brown", 0xa52a2a},
        {"cyan", 0x00ffff},   {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
        {"grey", 0x808080},   {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
        {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},     {"olive", 0x808000},
        {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},
        {"teal", 0x008080},   {"white", 0xffffff},  {"yellow", 0xffff00},
    };
    if (v.empty()) return false;
    if (v[0] != '#') {
        for (const Named& n : kNames) {
            if (EqualsNoCase(v, n.name)) {
                // Splits 0xRRGGBB into channels from 0 to 1: orange, 0xffa500, becomes 1.0, 0.647,
                // 0.0. Named colours are opaque.
                out = {((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f, 1.0f};
                return true;
            }
        }
        return false;
    }
    std::string_view hex = v.substr(1);
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    int d[8] = {};
    for (size_t i = 0; i < hex.size(); ++i)
        if ((d[i] = HexDigit(hex[i])) < 0) return false;
    // Alpha stays 1 when the value has only three or six digits.
    float ch[4] = {1, 1, 1, 1};
    if (hex.size() <= 4) {
        // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88, and f becomes 255.
        // Four digits carry alpha in the last one.
        for (size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<float>(d[i] * 17) / 255.0f;
    } else {
        for (size_t i = 0; i < hex.size() / 2; ++i) ch[i] = static_cast<float>(d[2 * i] * 16 + d[2 * i + 1]) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

std::vector<TextRun> RichText::Parse(std::string_view text, Color base, bool baseBold) {
    std::vector<TextRun> runs;
    std::vector<OpenTag> stack;
    Style baseStyle{base, baseBold, false, 0};
    auto current = [&]() -> const Style& { return stack.empty() ? baseStyle : stack.back().style; };
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        const Style& s = current();
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // Merging by style means "<b>a</b><b>b</b>" yields one bold run, "ab".
            if (last.color == s.color && last.bold == s.bold && last.italic == s.italic && last.size == s.size) {
                last.text.append(piece);
                return;
            }
        }
        runs.push_back({std::string(piece), s.color, s.bold, s.italic, s.size});
    };

    size_t i = 0, plainStart = 0;
    auto flushPlain = [&](size_t end) {
        append(text.substr(plainStart, end - plainStart));
    };
    // The first '>' after a '<' is also the first after any later '<' before it: remembering it
    // keeps the scan linear however many '<' come in a row.
    size_t close = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) break;
        i = open;
        // The remembered '>' is looked up again only once the scan has passed it; the starting
        // value 0 forces the first search.
        if (close <= i) close = text.find('>', i + 1);
        if (close == std::string_view::npos) break;  // no tag can end any more: the rest is text
        size_t nextOpen = text.find('<', i + 1);
        if (nextOpen < close) {
            // In "a < b <i>x</i>" the first '<' meets another before any '>', so the scan moves on
            // to "<i>" and the skipped part remains in the span.
            i = nextOpen;  // a lone '<' is text
            continue;
        }
        std::string_view content = text.substr(i + 1, close - i - 1);
        bool consumed = false;
        if (!content.empty() && content[0] == '/') {
            TagKind kind;
            if (TagKindOf(content.substr(1), kind)) {
                auto it = std::find_if(stack.rbegin(), stack.rend(), [&](const OpenTag& t) { return t.kind == kind; });
                if (it != stack.rend()) {
                    // The pending text must be flushed before the stack changes, because append
                    // takes its style from the top of the stack.
                    flushPlain(i);
                    // A reverse iterator's base lies one past its element, hence prev. In
                    // "<b><i>x</b>y" this drops the italic tag with the bold one, so y is plain
                    // and a later </i> would be text.
                    stack.erase(std::prev(it.base()), stack.end());
                    consumed = true;
                }
            }
        } else {
            // Starting from a copy of the current style lets a nested tag inherit whatever it does
            // not set.
            Style s = current();
            TagKind kind;
            if (ApplyOpening(content, s, kind)) {
                flushPlain(i);
                stack.push_back({kind, s});
                consumed = true;
            }
        }
        i = close + 1;
        // After a rejected tag plainStart stays put, so the tag's characters are flushed with the
        // text around them.
        if (consumed) plainStart = i;
    }
    flushPlain(text.size());
    return runs;
}

std::string RichText::Strip(std::string_view text) {
    std::string out;
    for (const TextRun& r : Parse(text)) out += r.text;
    return out;
}

}  // namespace engine
