// The record stream of replays: every frame comes back as the game read it, bit for bit; a minute
// of play is a few KB; damage and cut-off files stop at the last whole (or last checked) frame.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/replay/ReplayStream.h"

using namespace engine;

namespace {

// Round-trips input frames through the replay coding and checks what comes back. ReplayEncoder
// appends frames and events to one byte string, which the tests read back either record by record
// with ReplayDecoder or in one pass with ScanReplay. The helpers build frames, decode them and
// compare them by bit pattern, because plain float equality would take -0.0 for 0.0 and call a NaN
// different from itself. Later tests cut, damage or hand-write the bytes and look at the fault and
// at how many frames remain playable.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Two frames are the same input when every field is, floats bit for bit.
std::string Differences(const InputFrame& a, const InputFrame& b) {
    // Collects the names of the differing fields instead of stopping at the first, so a failed
    // expectation shows what was lost; an empty string means the frames match.
    std::string d;
    // The loop below walks only the axes of `a`, so an axis present only in `b` is caught by
    // comparing the counts.
    if (a.axes.size() != b.axes.size()) d += " axes count;";
    for (const auto& [name, v] : a.axes) {
        auto it = b.axes.find(name);
        if (it == b.axes.end() || Bits(it->second) != Bits(v)) d += " axis " + name.Str() + ";";
    }
    if (a.buttonsHeld != b.buttonsHeld) d += " buttons held;";
    if (a.buttonsTapped != b.buttonsTapped) d += " buttons tapped;";
    if (a.keysHeld != b.keysHeld) d += " keys held;";
    if (a.keysTapped != b.keysTapped) d += " keys tapped;";
    for (int m = 0; m < 3; ++m) {
        if (a.mouseHeld[m] != b.mouseHeld[m]) d += " mouse held;";
        if (a.mouseTapped[m] != b.mouseTapped[m]) d += " mouse tapped;";
    }
    if (Bits(a.mousePosition.x) != Bits(b.mousePosition.x) || Bits(a.mousePosition.y) != Bits(b.mousePosition.y))
        d += " mouse position;";
    if (Bits(a.scroll) != Bits(b.scroll)) d += " scroll;";
    if (a.device != b.device) d += " device;";
    // Counts are compared first because the loop indexes `b.clicks` with positions taken from
    // `a.clicks`.
    if (a.clicks.size() != b.clicks.size()) {
        d += " clicks;";
    } else {
        for (size_t i = 0; i < a.clicks.size(); ++i)
            if (Bits(a.clicks[i].x) != Bits(b.clicks[i].x) || Bits(a.clicks[i].y) != Bits(b.clicks[i].y)) d += " click;";
    }
    return d;
}

struct Played {
    float dt;
    InputFrame frame;
};

// Decodes every frame of `bytes`.
std::vector<Played> DecodeAll(std::string_view bytes, ReplayDecoder* out = nullptr) {
    // Runs until Next returns false, which happens at a proper end and also at a cut, so the
    // frames read before a cut are still returned. The reason for stopping is not in the result;
    // it is in the decoder's state, copied to `out` when given.
    ReplayDecoder d(bytes);
    std::vector<Name> names;
    std::vector<Played> frames;
    ReplayDecoder::Step step;
    while (d.Next(step)) {
        if (step.kind != ReplayRecord::Frame) continue;
        Played p{d.frame().dt, {}};
        ToInputFrame(d.frame(), d, names, p.frame);
        frames.push_back(std::move(p));
    }
    if (out) *out = d;
    return frames;
}

// A run of frames that touches every kind of input and of value the coding has a form for.
std::vector<Played> VariedFrames() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Played> v;
    // Each call starts from the previous frame and `fill` then edits only what changes. Sprint,
    // for example, is inserted once in frame 6 and stays held until the last frame clears it,
    // while taps, scroll and clicks start empty every time.
    auto add = [&](float dt, auto fill) {
        Played p{dt, {}};
        if (!v.empty()) {
            // Held state carries over, as a source reports it; one-frame events do not.
            const InputFrame& prev = v.back().frame;
            p.frame.axes = prev.axes;
            p.frame.buttonsHeld = prev.buttonsHeld;
            p.frame.keysHeld = prev.keysHeld;
            for (int m = 0; m < 3; ++m) p.frame.mouseHeld[m] = prev.mouseHeld[m];
            p.frame.mousePosition = prev.mousePosition;
            p.frame.device = prev.device;
        }
        fill(p.frame);
        // Must come after the copying above: push_back may reallocate the vector, which would
        // leave `prev` dangling.
        v.push_back(std::move(p));
    };
    add(0.016f, [](InputFrame&) {});                                // a raw frame time, nothing held
    add(0.017f, [](InputFrame& f) { f.axes["Joystick Move Y"] = 1.0f; });  // whole milliseconds
    add(0.018f, [](InputFrame& f) { f.axes["Joystick Move X"] = -1.0f; });  // one more
    add(0.017f, [](InputFrame& f) { f.axes["Mouse X"] = 3.0f * 0.1f; });   // one less; tenths
    add(0.017f, [](InputFrame& f) {
        f.axes["Mouse X"] = 0.123456f;  // a raw value
        f.device = InputDevice::Controller;
    });
    add(0.25f, [&](InputFrame& f) {
        f.axes["Mouse Y"] = -0.0f;  // sign kept
        f.axes["Odd"] = nan;
        // The axis was set in frame 2 and carried since, so here it vanishes from the map, which
        // is different from going to zero.
        f.axes.erase("Joystick Move X");
    });
    // Jump is both held and tapped, while Sprint becomes held without a tap, so neither set can be
    // worked out from the other.
    add(1.0f / 60.0f, [](InputFrame& f) {
        f.buttonsHeld.insert("Jump");
        f.buttonsHeld.insert("Sprint");
        f.buttonsTapped.insert("Jump");
        f.keysHeld.insert(static_cast<int>(KeyCode::Space));
        f.keysTapped.insert(static_cast<int>(KeyCode::Space));
    });
    add(1.0f / 60.0f, [](InputFrame& f) {
        f.buttonsHeld.erase("Jump");
        f.buttonsTapped.insert("Fire2");  // pressed and released inside the frame
        f.keysHeld.erase(static_cast<int>(KeyCode::Space));
        f.keysHeld.insert(static_cast<int>(KeyCode::W));
    });
    add(0.0f, [](InputFrame& f) {
        f.mouseHeld[0] = true;
        f.mouseTapped[0] = true;
        f.mousePosition = {640.0f, 360.0f};
    });
    add(0.033f, [](InputFrame& f) {
        f.mousePosition = {641.5f, 359.25f};  // a fraction of a pixel (a high-density screen)
        f.scroll = 0.1f;
    });
    add(0.033f, [](InputFrame& f) {
        f.mouseHeld[0] = false;
        f.mouseHeld[2] = true;
        // The first click is where the mouse was in the previous frame; the others lie elsewhere,
        // with a negative and a very large coordinate.
        f.clicks = {{641.5f, 359.25f}, {10.0f, 700.0f}, {-3.0f, 1e7f}};
        f.mousePosition = {-20.0f, 5000.0f};
        f.scroll = -0.0f;
    });
    // Clearing removes the four axes still carried at this point in one frame.
    add(3600.0f, [](InputFrame& f) {
        f.axes.clear();  // a stalled machine
        f.device = InputDevice::Touch;
    });
    add(1.0f / 30.0f, [](InputFrame& f) {
        f.buttonsHeld.clear();
        f.keysHeld.clear();
        f.mouseHeld[2] = false;
    });
    return v;
}

// 0xCBF43926 is the widely published CRC-32 check value for these nine digits, so a change of
// polynomial, bit order or final inversion would show here.
TEST(ReplayStream, Crc32IsTheStandardOne) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926u);  // continues across pieces
}

TEST(ReplayStream, EveryFrameComesBackBitForBitWithTheEventsInTheirPlaces) {
    const std::vector<Played> frames = VariedFrames();
    ReplayEncoder e;
    e.Screen(1280, 720);
    // Events are written after frame `i`, so the reader meets them when it has counted i + 1
    // frames: the pause written at i == 2 is expected as "3 pause on". The screen size written
    // before the loop is expected at 0, and the end after all 13 frames.
    for (size_t i = 0; i < frames.size(); ++i) {
        e.Frame(frames[i].dt, frames[i].frame);
        if (i == 2) e.Pause(true);
        if (i == 3) e.Pause(false);
        if (i == 5) e.Check(0x0123456789abcdefull);
        if (i == 7) e.Action("{\"start\":{\"mode\":1,\"level\":3}}");
        if (i == 8) e.Screen(1920, 1080);
    }
    e.End("the end");

    ReplayDecoder d(e.bytes());
    std::vector<Name> names;
    std::vector<std::string> events;
    size_t frame = 0;
    ReplayDecoder::Step step;
    while (d.Next(step)) {
        switch (step.kind) {
            case ReplayRecord::Frame: {
                // Stops the test before `frames` is indexed out of range if the decoder yields too
                // many frames.
                ASSERT_LT(frame, frames.size());
                InputFrame got;
                ToInputFrame(d.frame(), d, names, got);
                EXPECT_EQ(Bits(d.frame().dt), Bits(frames[frame].dt)) << "frame " << frame;
                EXPECT_EQ(Differences(got, frames[frame].frame), "") << "frame " << frame;
                ++frame;
                break;
            }
            case ReplayRecord::Screen:
                events.push_back(std::to_string(frame) + " screen " + std::to_string(step.width) + "x" +
                                 std::to_string(step.height));
                break;
            case ReplayRecord::Pause: events.push_back(std::to_string(frame) + " pause " + (step.paused ? "on" : "off")); break;
            case ReplayRecord::Check: events.push_back(std::to_string(frame) + " check " + std::to_string(step.stateHash)); break;
            case ReplayRecord::Action: events.push_back(std::to_string(frame) + " action " + step.text); break;
            case ReplayRecord::End: events.push_back(std::to_string(frame) + " end " + step.text); break;
            default: break;
        }
    }
    // The loop only compares frames that arrive; this catches missing ones. The two checks after
    // it are needed because Next returning false does not tell a proper end from a fault.
    EXPECT_EQ(frame, frames.size());
    EXPECT_EQ(d.fault(), ReplayDecoder::Fault::None) << d.error();
    EXPECT_TRUE(d.ended());
    const std::vector<std::string> expected = {
        "0 screen 1280x720", "3 pause on", "4 pause off", "6 check " + std::to_string(0x0123456789abcdefull),
        "8 action {\"start\":{\"mode\":1,\"level\":3}}", "9 screen 1920x1080", "13 end the end"};
    EXPECT_EQ(events, expected);
}

TEST(ReplayStream, TheSameFramesMakeTheSameBytesWhateverTheOrderOfTheirSets) {
    // Sets and maps of names iterate in an order of their own: the bytes must not follow it.
    InputFrame a, b;
    const char* names[] = {"Zoom", "Fire", "Jump", "Sprint", "Fire2", "Alpha", "Omega"};
    for (const char* n : names) a.buttonsHeld.insert(n), a.axes[n] = 0.5f;
    for (int i = 6; i >= 0; --i) b.axes[names[i]] = 0.5f;
    // A different bucket count, together with the reversed insertion, makes it likely that the two
    // equal sets iterate differently.
    b.buttonsHeld.rehash(64);
    for (int i = 6; i >= 0; --i) b.buttonsHeld.insert(names[i]);
    ReplayEncoder ea, eb;
    ea.Frame(0.016f, a);
    eb.Frame(0.016f, b);
    EXPECT_EQ(ea.bytes(), eb.bytes());
}

TEST(ReplayStream, AMinuteInAWindowIsAFewKilobytes) {
    // What a player does in a minute at 60 frames a second: frame times of 16 or 17 ms, a key
    // held now and then, a mouse drag to look around for ten seconds, a few clicks.
    std::mt19937 rng(7);
    ReplayEncoder e;
    InputFrame f;
    int64_t ms = 0;
    const char* keys[] = {"Jump", "Fire2", "Sprint", "Zoom"};
    for (int i = 0; i < 3600; ++i) {
        // The nominal time rounds down to whole milliseconds and is shifted by -1, 0 or 1. For i =
        // 0 that is 16, so 15 to 17; nominal steps are 16 or 17, so later frames last 14 to 19 ms.
        const int64_t now = (i + 1) * 1000 / 60 + static_cast<int64_t>(rng() % 3) - 1;
        const float dt = static_cast<float>(static_cast<double>(std::max<int64_t>(now - ms, 0)) / 1000.0);
        ms = std::max(ms, now);
        // `f` is reused for every frame, so one-frame events must be cleared by hand while held
        // buttons stay.
        f.buttonsTapped.clear();
        f.clicks.clear();
        f.axes["Joystick Move Y"] = (i / 120) % 3 == 0 ? 1.0f : 0.0f;
        f.axes["Joystick Move X"] = (i / 90) % 5 == 0 ? -1.0f : 0.0f;
        const bool dragging = i >= 1200 && i < 1800;
        f.mouseHeld[1] = dragging;
        // The remainder is unsigned, so it becomes an int before the subtraction; otherwise 0 - 3
        // would wrap to a huge number. The result is -3 to 3 tenths.
        f.axes["Mouse X"] = dragging ? static_cast<float>(static_cast<int>(rng() % 7) - 3) * 0.1f : 0.0f;
        f.axes["Mouse Y"] = dragging ? static_cast<float>(static_cast<int>(rng() % 3) - 1) * 0.1f : 0.0f;
        if (dragging) f.mousePosition = f.mousePosition + Vec2{static_cast<float>(rng() % 7) - 3.0f, 0.0f};
        // A press at i = 200 is released at i = 230 by the line below, so each button is held for
        // 30 frames.
        if (i % 200 == 0) {
            f.buttonsHeld.insert(keys[(i / 200) % 4]);
            f.buttonsTapped.insert(keys[(i / 200) % 4]);
        }
        if (i % 200 == 30) f.buttonsHeld.clear();
        if (i % 900 == 450) f.clicks.push_back({640.0f, 640.0f});
        e.Frame(dt, f);
        if (e.frames() % 300 == 0) e.Check(static_cast<uint64_t>(i));
    }
    e.End("{}");
    // 8192 bytes over 3600 frames leaves about 2.3 bytes per frame, checks and names included.
    EXPECT_LT(e.bytes().size(), 8u * 1024u) << e.bytes().size() << " bytes";
    // Shows that the small size was not reached by dropping frames.
    EXPECT_EQ(DecodeAll(e.bytes()).size(), 3600u);
}

// A stream with a check every 100 frames, and its frames.
struct Checked {
    std::string bytes;
    std::vector<size_t> checkEnds;  // byte offsets just after each check
    std::vector<Played> frames;
};
// The mouse x equals the frame number, so a lost or shifted frame cannot pass for its neighbour.
// With 250 frames, checks follow frames 100 and 200, and the last 50 are followed only by the end
// record.
Checked CheckedStream(int count) {
    Checked c;
    ReplayEncoder e;
    InputFrame f;
    for (int i = 0; i < count; ++i) {
        f.axes["Joystick Move X"] = static_cast<float>(i % 7) * 0.1f;
        f.mousePosition = {static_cast<float>(i), 3.0f};
        e.Frame(0.017f, f);
        c.frames.push_back({0.017f, f});
        if ((i + 1) % 100 == 0) {
            e.Check(static_cast<uint64_t>(i));
            c.checkEnds.push_back(e.bytes().size());
        }
    }
    e.End("{\"done\":true}");
    c.bytes = e.bytes();
    return c;
}

TEST(ReplayStream, ACutOffFileGivesEveryWholeFrameBeforeTheCut) {
    const Checked c = CheckedStream(250);
    // Tries every shorter length, including the empty stream and cuts that fall exactly between
    // records; these count as truncated too, because the end record is missing.
    for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
        const std::string_view part(c.bytes.data(), cut);
        ReplayScan scan = ScanReplay(part);
        ASSERT_FALSE(scan.ended) << cut;
        ASSERT_EQ(scan.fault, ReplayDecoder::Fault::Truncated) << cut << ": " << scan.error;
        // A cut alone does not push play back to the last check: whole frames after it remain
        // playable.
        ASSERT_EQ(scan.playableFrames, scan.wholeFrames) << cut;
        const std::vector<Played> got = DecodeAll(part);
        ASSERT_EQ(got.size(), scan.wholeFrames) << cut;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(Differences(got[i].frame, c.frames[i].frame), "") << "cut " << cut << ", frame " << i;
    }
    const ReplayScan whole = ScanReplay(c.bytes);
    EXPECT_TRUE(whole.ended);
    EXPECT_EQ(whole.playableFrames, 250u);
    EXPECT_EQ(whole.endText, "{\"done\":true}");
}

TEST(ReplayStream, DamageStopsPlayAtTheLastCheckBeforeIt) {
    const Checked c = CheckedStream(250);
    // One flipped bit anywhere after the first check: play never goes past a check whose bytes
    // failed, and never reports the end.
    for (size_t at = c.checkEnds[0]; at < c.bytes.size(); ++at) {
        std::string damaged = c.bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        ReplayScan scan = ScanReplay(damaged);
        ASSERT_FALSE(scan.ended) << at;
        ASSERT_NE(scan.fault, ReplayDecoder::Fault::None) << at;
        // A flipped bit may also surface as another fault, such as truncation, so the frame limits
        // are tested only when damage is reported.
        if (scan.fault == ReplayDecoder::Fault::Damaged) {
            // Counts the checks that end at or before the damaged byte. A flip between the first
            // and second check gives 1, so at most 100 frames may play; one after the second gives
            // 2, so at most 200.
            const size_t block = static_cast<size_t>(std::upper_bound(c.checkEnds.begin(), c.checkEnds.end(), at) -
                                                     c.checkEnds.begin());
            ASSERT_LE(scan.playableFrames, block * 100) << at;
            ASSERT_GE(scan.playableFrames, 100u) << at;
        }
    }
}

TEST(ReplayStream, NonsenseIsRefusedWhereItIs) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Lengths are given explicitly because several cases contain zero bytes, at which a string
    // built from a plain literal would end.
    const Case cases[] = {
        {"an unknown record", std::string("\x8f", 1)},
        {"a name used before it is defined", std::string("\x10\x01\x05", 3)},
        {"a frame time stepping below nothing", std::string("\x02", 1)},
        {"a name defined out of order", std::string("\x81\x03\x01x", 4)},
        {"a name too long", std::string("\x81\x00\xff\x7f", 4)},
        {"a number that never ends", std::string("\x07\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12)},
        {"a frame time that is not a time", std::string("\x07\x01\x00\x00\xc0\x7f", 6)},
        {"a pause neither on nor off", std::string("\x83\x02", 2)},
        {"a screen too large", std::string("\x82\x80\x80\x80\x01\x01", 6)},
        {"a check counting other frames", std::string("\x00\x85\x05", 3)},
        {"an axis removed that was not there", std::string("\x81\x00\x01x\x08\x01\x00", 7)},
        {"unknown events in a frame", std::string("\x40\x80", 2)},
        {"an unknown device", std::string("\x40\x40\x03", 3)},
    };
    // Uses EXPECT, so one wrongly accepted case does not hide the rest. The fault must be Damaged
    // and not Truncated: the bytes are refused for what they say, not for stopping early.
    for (const Case& c : cases) {
        ReplayScan scan = ScanReplay(c.bytes);
        EXPECT_EQ(scan.fault, ReplayDecoder::Fault::Damaged) << c.what << ": " << scan.error;
        EXPECT_FALSE(scan.ended) << c.what;
    }
}

}  // namespace
