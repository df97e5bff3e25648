// Colour tags split UI text into coloured runs; anything malformed stays plain text.
#include <gtest/gtest.h>

#include <random>

#include "engine/ui/RichText.h"

using namespace engine;

namespace {

// Three different channels, none 0 or 1, so a run that kept the base colour cannot be mistaken for
// white, red or blue, nor pass with channels swapped.
constexpr Color kBase{0.2f, 0.4f, 0.6f, 1.0f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The defaults, not bold and size 0, are what a run outside any bold or size tag must report.
struct Expected {
    std::string text;
    Color color;
    bool bold = false;
    int size = 0;
};

struct Case {
    const char* name;
    std::string input;
    std::vector<Expected> runs;
};

class RichTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextCases, ParsesIntoRuns) {
    const Case& c = GetParam();
    std::vector<TextRun> runs = RichText::Parse(c.input, kBase);
    // Stops the test on a count mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.input;
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << c.input << " run " << i;
        // The tolerance is smaller than one step of an 8-bit channel (1/255, about 0.0039), so a
        // hex value off by one still fails.
        EXPECT_NEAR(runs[i].color.r, c.runs[i].color.r, 1e-3) << c.input << " run " << i;
        EXPECT_NEAR(runs[i].color.g, c.runs[i].color.g, 1e-3) << c.input << " run " << i;
        EXPECT_NEAR(runs[i].color.b, c.runs[i].color.b, 1e-3) << c.input << " run " << i;
        EXPECT_NEAR(runs[i].color.a, c.runs[i].color.a, 1e-3) << c.input << " run " << i;
        EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.input << " run " << i;
        EXPECT_EQ(runs[i].size, c.runs[i].size) << c.input << " run " << i;
    }
}

// Rows for malformed input expect the tag's own characters back in the base style. In
// CloseEndsLaterTagsToo, </b> also ends the colour opened inside it, so y is base coloured and the
// later </color> has nothing to close and stays text. AdjacentSameStyleMerge expects one run,
// because red and #ff0000 are the same colour. The lambda makes each row's name part of the test
// name, so names must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, RichTextCases,
    ::testing::Values(
        Case{"Plain", "Coins: 100", {{"Coins: 100", kBase}}},
        Case{"Empty", "", {}},
        Case{"BuyLabel", "买  <color=white>100</color>", {{"买  ", kBase}, {"100", kWhite}}},
        Case{"HexRgb", "<color=#ff0000>hit</color>!", {{"hit", kRed}, {"!", kBase}}},
        Case{"HexUpperShort", "<color=#00F>b</color>", {{"b", kBlue}}},
        Case{"HexWithAlpha", "<color=#00ff0080>g</color>", {{"g", {0, 1, 0, 128 / 255.0f}}}},
        Case{"QuotedValue", "<color=\"red\">r</color><color='#0000ff'>b</color>", {{"r", kRed}, {"b", kBlue}}},
        Case{"NamedIgnoresCase", "<COLOR=Red>r</color>", {{"r", kRed}}},
        Case{"Nested", "<color=red>a<color=blue>b</color>c</color>d",
             {{"a", kRed}, {"b", kBlue}, {"c", kRed}, {"d", kBase}}},
        Case{"BoldAndSize", "<b>big <size=40>news</size></b>", {{"big ", kBase, true}, {"news", kBase, true, 40}}},
        Case{"UnclosedRunsToTheEnd", "<color=red>open", {{"open", kRed}}},
        Case{"CloseEndsLaterTagsToo", "<b><color=red>x</b>y</color>", {{"x", kRed, true}, {"y</color>", kBase}}},
        Case{"UnknownName", "<colour=red>x</colour>", {{"<colour=red>x</colour>", kBase}}},
        Case{"UnknownColour", "<color=nosuch>x</color>", {{"<color=nosuch>x</color>", kBase}}},
        Case{"BadHexLength", "<color=#12345>x", {{"<color=#12345>x", kBase}}},
        Case{"BadHexDigit", "<color=#gg0000>x", {{"<color=#gg0000>x", kBase}}},
        Case{"EmptyValue", "<color=>x", {{"<color=>x", kBase}}},
        Case{"NoValue", "<color>x", {{"<color>x", kBase}}},
        Case{"BoldWithValue", "<b=1>x", {{"<b=1>x", kBase}}},
        Case{"SizeOutOfRange", "<size=0>a<size=9999>b<size=x>c", {{"<size=0>a<size=9999>b<size=x>c", kBase}}},
        Case{"StrayClose", "</color>x</b>", {{"</color>x</b>", kBase}}},
        Case{"LoneAngles", "a < b > c <", {{"a < b > c <", kBase}}},
        Case{"EmptyTag", "<>x</>", {{"<>x</>", kBase}}},
        Case{"AngleBeforeTag", "<<color=red>x</color>", {{"<", kBase}, {"x", kRed}}},
        Case{"Unterminated", "<color=red", {{"<color=red", kBase}}},
        Case{"AdjacentSameStyleMerge", "<color=red>a</color><color=#ff0000>b</color>", {{"ab", kRed}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Strip drops the tags Parse would accept and keeps the rest, so <bad> stays.
TEST(RichText, StripKeepsOnlyTheDrawnText) {
    EXPECT_EQ(RichText::Strip("买  <color=white>100</color>"), "买  100");
    EXPECT_EQ(RichText::Strip("<b>x</b> <bad>"), "x <bad>");
    // A long run of '<' is read in one pass (this took minutes with a rescan per '<').
    std::string many(200000, '<');
    // Only the last '<' opens a real tag; the 200000 before it are text.
    EXPECT_EQ(RichText::Strip(many + "<b>x"), many + "x");
    // Here the only '>' comes at the very end and closes an empty tag, so nothing is removed.
    EXPECT_EQ(RichText::Strip(many + ">"), many + ">");
}

TEST(RichText, ColourValues) {
    Color c;
    EXPECT_TRUE(RichText::ParseColor("#FFFFFF", c));
    EXPECT_EQ(c, kWhite);
    // The fourth pair is alpha: hex 40 is 64, so 64/255.
    EXPECT_TRUE(RichText::ParseColor("#80808040", c));
    EXPECT_NEAR(c.a, 64 / 255.0f, 1e-6);
    EXPECT_TRUE(RichText::ParseColor("orange", c));
    EXPECT_NEAR(c.g, 165 / 255.0f, 1e-6);
    // Covers missing digits, wrong digit counts, hex without '#', a known name with an extra
    // letter, and non-hex digits after valid ones.
    for (const char* bad : {"", "#", "#ff", "#fffff", "#fffffffff", "ff0000", "whitee", "#ff00zz"})
        EXPECT_FALSE(RichText::ParseColor(bad, c)) << bad;
}

TEST(RichText, AnyBytesParseAndTextWithoutTagsComesBackWhole) {
    // The fixed seed gives the same 2000 strings on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    // Mixes the characters tags are built from with the three UTF-8 bytes of 买 and two stray high
    // bytes, so both near-tags and broken UTF-8 turn up.
    const std::string alphabet = "<>/=#'\"colrbisze0123456789abcdefABCDEF \xe4\xb9\xb0\xff\x80\n";
    for (int n = 0; n < 2000; ++n) {
        std::string s;
        // Lengths run from 0 to 39; the empty string must give no runs at all.
        size_t len = gen() % 40;
        for (size_t i = 0; i < len; ++i) s += alphabet[gen() % alphabet.size()];
        std::string stripped;
        for (const TextRun& r : RichText::Parse(s, kBase)) {
            EXPECT_FALSE(r.text.empty());
            stripped += r.text;
        }
        // Holds for every input: parsing may remove tags but never adds text.
        EXPECT_LE(stripped.size(), s.size());
        // Without '<' no tag can begin, so the joined runs must equal the input byte for byte,
        // invalid UTF-8 included.
        if (s.find('<') == std::string::npos) {
            EXPECT_EQ(stripped, s);
        }
    }
}

}  // namespace
