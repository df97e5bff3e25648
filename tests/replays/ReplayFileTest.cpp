// Replay files: the header keeps what makes a run repeatable and refuses damage, files named to
// leave their folder, and other builds; the content digest ignores comments and layout only.
#include <gtest/gtest.h>

#include <string>

#include "app/ReplayFile.h"
#include "app/SourceDigest.h"
#include "engine/replay/ReplayStream.h"

using namespace app;

namespace {

// Checks that a replay header survives writing and reading, that damaged or misleading headers are
// refused with an exact message, and that the source digest reacts to code but not to comments or
// layout. SampleHeader supplies a header matching the running build, with a distinct value in
// nearly every member. The reading tests turn it into bytes with HeaderBytes and then damage those
// bytes, or edit the JSON inside and let HeaderOf wrap it again with a correct check. The digest
// test compares NormalizeSource results for pairs of texts.
ReplayHeader SampleHeader() {
    ReplayHeader h;
    h.version = GameVersion();
    h.content = ContentDigest();
    // A reader that went through a double would lose this value, since doubles hold every whole
    // number only up to 2^53.
    h.options.seed = 18446744073709551615ull;  // the largest seed
    h.options.fps = 30;
    h.options.seconds = 12.5;
    h.options.level = 4;
    h.options.mode = 1;
    h.options.scene = "GamePlay";
    h.options.autoplay = true;
    h.options.character = 2;
    h.options.soak = true;
    h.options.simulateAds = true;
    h.startedMs = 1798000000123;
    h.recordedIn = "window";
    h.showFrom = 4321;
    // The length 4 is given because the second byte is zero: built from the pointer alone, the
    // string would end after one byte.
    h.data = {{"SavedGame.json", "{\n  \"Level\": 3\n}"}, {"odd.bin", std::string("\xff\x00\xfe\x01", 4)}};
    h.config = {{"settings.json", "{\"Mode\":1}"}};
    return h;
}

TEST(ReplayFile, TheHeaderComesBackWithTheRecordsAfterIt) {
    const ReplayHeader h = SampleHeader();
    // The reader must stop where the header ends and hand back the rest untouched, whatever it
    // holds.
    const std::string bytes = HeaderBytes(h) + "RECORDS";
    ReplayHeader got;
    std::string_view records;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(bytes, got, records, error)) << error;
    EXPECT_EQ(records, "RECORDS");
    EXPECT_EQ(got.version, h.version);
    EXPECT_EQ(got.content, h.content);
    EXPECT_EQ(got.options.seed, h.options.seed);
    EXPECT_EQ(got.options.fps, 30);
    EXPECT_EQ(got.options.seconds, 12.5);
    EXPECT_EQ(got.options.level, 4);
    EXPECT_EQ(got.options.mode, 1);
    EXPECT_EQ(got.options.scene, "GamePlay");
    EXPECT_TRUE(got.options.autoplay);
    EXPECT_EQ(got.options.character, 2);
    EXPECT_TRUE(got.options.soak);
    EXPECT_TRUE(got.options.simulateAds);
    EXPECT_EQ(got.startedMs, h.startedMs);
    EXPECT_EQ(got.recordedIn, "window");
    EXPECT_EQ(got.showFrom, 4321u);
    // An ASSERT, because the lines below index the list and must not run when it is shorter.
    ASSERT_EQ(got.data.size(), 2u);
    EXPECT_EQ(got.data[0].content, h.data[0].content);
    EXPECT_EQ(got.data[1].content, h.data[1].content);  // bytes that are not text survive
    ASSERT_EQ(got.config.size(), 1u);
    EXPECT_EQ(got.config[0].name, "settings.json");
    // An empty string means the header belongs to this build.
    EXPECT_EQ(IdentityMismatch(got, "x"), "");
}

TEST(ReplayFile, WhatIsNotAWholeReplayFileIsRefusedInOneLine) {
    const std::string good = HeaderBytes(SampleHeader());
    // Copies the good bytes with one of them changed. The offsets used below follow the layout: 8
    // bytes of magic, the format at 8, the JSON length at 9 to 12 with the low byte first, and the
    // JSON from 13.
    auto with = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Each cut or change reaches a different check. Ten bytes hold the magic, the format and one
    // byte of the length; dropping the last ten loses the 4-byte check and the end of the JSON.
    // Byte 40 lies inside the JSON, so only the check notices it. 0x7f at 12 is the top byte of
    // the length, making it over 2 billion, which is reported as out of range and not as a cut-off
    // file.
    const Case cases[] = {
        {"empty", "", "is not a replay file"},
        {"another file", "{\"Level\": 1}", "is not a replay file"},
        {"cut in the prefix", good.substr(0, 10), "is cut off inside its header"},
        {"cut in the header", good.substr(0, good.size() - 10), "is cut off inside its header"},
        {"another format", with(8, 2), "is a replay of format 2; this build reads format 1"},
        {"a flipped byte", with(40, static_cast<char>(good[40] ^ 1)), "has a damaged header (its check failed)"},
        {"an absurd length", with(12, '\x7f'), "has a damaged header (its length is out of range)"},
    };
    for (const Case& c : cases) {
        ReplayHeader h;
        std::string_view records;
        std::string error;
        EXPECT_FALSE(ReadReplayFile(c.bytes, h, records, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// A header of `json` with a good check, so only its content is judged.
std::string HeaderOf(const std::string& json) {
    std::string out(kReplayMagic);
    out += static_cast<char>(kReplayFormat);
    // Low byte first: a length of 300 (0x12C) is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((json.size() >> (8 * i)) & 0xFF);
    out += json;
    // The check covers the JSON alone, not the magic, format or length before it.
    const uint32_t crc = engine::Crc32(json);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return out;
}

TEST(ReplayFile, AHeaderThatWouldLeadOutsideItsFoldersOrMisleadIsRefused) {
    // The files of a header are written into the replay's own folders: a name must stay there.
    const std::string good = HeaderBytes(SampleHeader());
    // Takes out the JSON: 13 bytes stand before it (8 magic, 1 format, 4 length) and 4 check bytes
    // after it, 17 in all.
    const std::string json = good.substr(13, good.size() - 17);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string j = json;
        // Replaces the first match only. If the header no longer spells a member this way,
        // including the space after the colon, find gives npos and replace throws, so a case
        // cannot quietly test an unchanged header.
        j.replace(j.find(from), from.size(), to);
        return HeaderOf(j);
    };
    // The seed of -1 matters because, converted to an unsigned 64-bit number, it would become the
    // very seed it replaces.
    const std::pair<const char*, std::string> cases[] = {
        {"a parent folder", replaced("\"SavedGame.json\"", "\"../../.bashrc\"")},
        {"a path", replaced("\"SavedGame.json\"", "\"a/SavedGame.json\"")},
        {"the folder itself", replaced("\"settings.json\"", "\"..\"")},
        {"a negative seed", replaced("18446744073709551615", "-1")},
        {"a seed as text", replaced("18446744073709551615", "\"1\"")},
        {"a frame rate of none", replaced("\"fps\": 30", "\"fps\": 0")},
        {"a mode of its own", replaced("\"mode\": 1", "\"mode\": 7")},
        {"another game", replaced("\"gearshift\"", "\"other\"")},
        {"not an object", HeaderOf("[1,2,3]")},
        {"too deep", HeaderOf(std::string(100, '[') + std::string(100, ']'))},
    };
    ReplayHeader h;
    std::string_view records;
    std::string error;
    // The unedited JSON must pass first; that shows the refusals below come from the edits and not
    // from the way HeaderOf wraps them.
    ASSERT_TRUE(ReadReplayFile(HeaderOf(json), h, records, error)) << error;
    for (const auto& [what, bytes] : cases) {
        ReplayHeader got;
        EXPECT_FALSE(ReadReplayFile(bytes, got, records, error)) << what;
        EXPECT_EQ(error, "has a damaged header (a member is missing or of the wrong kind)") << what;
    }
}

TEST(ReplayFile, AnotherBuildSaysWhyInOneLine) {
    ReplayHeader h = SampleHeader();
    h.version = "0.0";
    const std::string line = IdentityMismatch(h, "run.gsreplay");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // rfind with position 0 matches only at the start, so the line must begin with this text.
    EXPECT_EQ(line.rfind("run.gsreplay was recorded by gearshift 0.0 (content ", 0), 0u) << line;
    EXPECT_NE(line.find("and this is gearshift " + GameVersion()), std::string::npos) << line;
    h = SampleHeader();
    // Picks a character that differs from the present one whatever it is. The version still
    // matches, so the content digest alone must cause the mismatch.
    h.content[0] = h.content[0] == 'a' ? 'b' : 'a';
    EXPECT_NE(IdentityMismatch(h, "run.gsreplay"), "");
}

TEST(SourceDigest, CommentsAndLayoutDoNotCountCodeDoes) {
    const std::string base = "int f(int a) {\n    return a + 1;  // one more\n}\n#define X 2\nint g = X;\n";
    const char* same[] = {
        "int f(int a) {\n    return a + 1;  // one more, as the game wants\n}\n#define X 2\nint g = X;\n",
        "/* a block\n comment */ int f(int a) { return a + 1; }\n#define X 2\nint g = X;\n",
        "int f(int a)\n{\n\treturn a + 1;\n}\n\n#define X 2 // two\nint g = X;",
        "int f( int a ) {\n    return a+1;\n}\n#define X 2\nint g=X;\n",  // white space that keeps nothing apart
    };
    // Each text differs from base by something that changes the tokens or where a directive ends.
    // Dropping the space in "+ +1" would join two signs into ++, and dropping the one in "int f"
    // would make a single name.
    const char* other[] = {
        "int f(int a) {\n    return a + 2;  // one more\n}\n#define X 2\nint g = X;\n",
        "int f(int a) {\n    return a + +1;\n}\n#define X 2\nint g = X;\n",  // not a++1
        "intf(int a) {\n    return a + 1;\n}\n#define X 2\nint g = X;\n",
        "int f(int a) {\n    return a + 1;\n}\n#define X 2 int g = X;\n",  // the macro took the line
    };
    // The file name decides the treatment: .cpp and .h texts are normalized as source, while the
    // .json text at the end keeps its spaces.
    const std::string n = NormalizeSource("x.cpp", base);
    for (const char* s : same) EXPECT_EQ(NormalizeSource("x.cpp", s), n) << s;
    for (const char* s : other) EXPECT_NE(NormalizeSource("x.cpp", s), n) << s;
    // Inside literals nothing is a comment and white space counts.
    EXPECT_NE(NormalizeSource("x.h", "auto s = \"a // b\";"), NormalizeSource("x.h", "auto s = \"a \";"));
    EXPECT_NE(NormalizeSource("x.h", "auto s = \"a  b\";"), NormalizeSource("x.h", "auto s = \"a b\";"));
    EXPECT_NE(NormalizeSource("x.h", "auto s = R\"(a /* b */ c)\";"), NormalizeSource("x.h", "auto s = R\"(a c)\";"));
    // Neither the quoted slash nor the division begins a comment; if one did, "/ 2" could vanish
    // and the two sides would match.
    EXPECT_NE(NormalizeSource("x.h", "char c = '/'; int d = 1 / 2;"), NormalizeSource("x.h", "char c = '/'; int d = 1;"));
    EXPECT_EQ(NormalizeSource("x.h", "Log::Warning(\n    \"The run\");"), NormalizeSource("x.h", "Log::Warning(\"The run\");"));
    // With the space, u8 is a name followed by a plain literal; without it, u8 is the prefix of
    // the literal.
    EXPECT_NE(NormalizeSource("x.h", "auto s = u8 \"a\";"), NormalizeSource("x.h", "auto s = u8\"a\";"));
    // Data files count byte for byte.
    EXPECT_NE(NormalizeSource("level.json", "{\"a\": 1}"), NormalizeSource("level.json", "{\"a\":1}"));
}

}  // namespace
