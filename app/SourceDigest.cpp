/*
 * Reduces source text to a form that a change of layout or comments leaves alone. NormalizeSource
 * walks the text once, left to right, and the branches of its loop consume a comment, a literal or
 * a token and move i past it. White space and comments set a flag instead of being written; the
 * next token then asks Significant whether one space is needed. Branch order matters: comments are
 * looked for before operators, and raw strings before plain words, which would swallow the R.
 */
#include "app/SourceDigest.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// The size test comes first because the unsigned subtraction would wrap for a shorter s, and
// substr would then throw.
bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The match is case-sensitive, so a name ending in .CPP counts as any other file.
bool IsCode(std::string_view name) {
    for (std::string_view e : {".cpp", ".h", ".hpp", ".cc", ".inl", ".c"})
        if (EndsWith(name, e)) return true;
    return false;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can
// hold.
bool Ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool Operator(char c) {
    for (char o : std::string_view("+-*/%<>=!&|^:.~?"))
        if (c == o) return true;
    return false;
}

// Whether white space between two tokens can matter: between two words (or a word and a literal:
// an encoding prefix), and between two operator characters ("> >" is not ">>").
bool Significant(char before, char after) {
    if (Ident(before)) return Ident(after) || after == '"' || after == '\'';
    return Operator(before) && Operator(after);
}

}  // namespace

std::string NormalizeSource(std::string_view name, std::string_view s) {
    if (!IsCode(name)) return std::string(s);
    std::string out;
    out.reserve(s.size());
    bool space = false;      // white space seen since the last token
    bool lineStart = true;   // nothing but white space since the last line break
    bool directive = false;  // inside a preprocessor line
    auto token = [&](std::string_view t) {
        // Compares the last character written with the token's first: "a = b" becomes "a=b", but
        // "a + +b" becomes "a+ +b".
        if (space && !out.empty() && out.back() != '\n' && Significant(out.back(), t[0])) out += ' ';
        space = false;
        out += t;
        lineStart = false;
    };
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Handled before the plain line break, so a directive carried on by a backslash stays one
        // line.
        if (c == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {  // a continued line
            space = true;
            i += 2;
            continue;
        }
        if (c == '\n') {
            if (directive) {
                out += '\n';
                space = false;
                directive = false;
            } else {
                space = true;
            }
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            // Stops at the line break without consuming it, so the branch above can still end a
            // directive.
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') ++i;  // the comment goes on
                ++i;
            }
            space = true;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            space = true;
            continue;
        }
        if (c == '#' && lineStart) directive = true;
        // A raw string: R"delim( ... )delim", maybe after an encoding prefix.
        if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"') {
            size_t p = i;
            while (p > 0 && Ident(s[p - 1])) --p;
            std::string_view prefix = s.substr(p, i - p);
            const bool ownToken = !out.empty() && EndsWith(out, prefix) && (prefix.empty() || prefix == "u8" ||
                                                                            prefix == "u" || prefix == "U" || prefix == "L");
            if (ownToken || p == i) {
                size_t open = s.find('(', i + 2);
                if (open != std::string_view::npos) {
                    // For R"x(a)x" the delimiter is x, so the literal ends at the first )x" and
                    // quotes inside it do not count.
                    std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
                    size_t end = s.find(close, open + 1);
                    end = end == std::string_view::npos ? s.size() : end + close.size();
                    // The prefix was already emitted with the identifier before it.
                    out += s.substr(i, end - i);
                    space = false;
                    lineStart = false;
                    i = end;
                    continue;
                }
            }
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, s.size());
            token(s.substr(i, j - i));
            i = j;
            continue;
        }
        // Operators go out one character at a time; the two halves of >> stay together because no
        // white space was seen between them.
        size_t j = i + 1;
        if (Ident(c))
            while (j < s.size() && Ident(s[j])) ++j;
        token(s.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace app
