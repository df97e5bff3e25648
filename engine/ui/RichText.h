// Rich text: splits a UI string into runs of (text, colour, bold, italic, size).
//
// Tags understood: <color=NAME>, <color=#RGB>, <color=#RRGGBB>, <color=#RRGGBBAA> (also with the
// value in quotes), <b>, <i>, <size=N>, each closed by its </tag>; tags nest. A closing tag ends
// the innermost open tag of its kind and anything opened after it. A tag left open runs to the
// end of the text. Anything else that looks like a tag (unknown names, bad values, a stray
// closing tag, an unterminated '<') is plain text and drawn as written. Never fails on any input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextRun {
    std::string text;
    Color color = Color::White();
    bool bold = false;
    bool italic = false;
    int size = 0;  // 0: the Text's own font size
    bool operator==(const TextRun&) const = default;
};

class RichText {
public:
    // Runs of `text` with `base` as the colour outside any tag. Adjacent runs with equal style are
    // merged; empty runs are dropped.
    static std::vector<TextRun> Parse(std::string_view text, Color base = Color::White(), bool baseBold = false);
    // `text` without its valid tags (what the runs' texts add up to).
    static std::string Strip(std::string_view text);
    // A colour value of a <color=...> tag: a name ("white", "red", ...) or #RGB, #RRGGBB,
    // #RRGGBBAA. False when it is neither.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace engine
