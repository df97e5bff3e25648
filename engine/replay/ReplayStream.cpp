/*
 * Defines the replay's byte format from both sides. The encoder writes a frame as its differences
 * from the previous one, and the decoder applies them to the frame it holds, so both must update
 * the same remembered state in the same order. Values take a short form when decoding it gives
 * back the exact bits. Check and End records close a block of bytes with a checksum. ScanReplay
 * runs the decoder over a whole recording to find how much can be played, and ToInputFrame turns a
 * decoded frame into the game's input.
 */
#include "engine/replay/ReplayStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {

// A field added to InputFrame is input the game reads: it must be recorded here too (encoder,
// decoder, ToInputFrame), or replays stop repeating runs.
static_assert(sizeof(InputFrame) == 336, "InputFrame changed: record the new field in the replay stream");

namespace {

// Frame tags: the frame time's code in the low three bits (the same, a step of 1 to 3 ms up or
// down, or given), then what else follows. Held buttons and keys change together (a key press
// is both), so they share a bit.
constexpr uint8_t kDtSame = 0, kDtGiven = 7, kDtMask = 7;
// The top bit, 0x80, stays clear in a frame's tag: the decoder takes a set one for the kind of
// another record.
constexpr uint8_t kAxes = 0x08, kHeld = 0x10, kMouseAt = 0x20, kExtras = 0x40;
// Steps of the frame time in milliseconds, by code 1 to 6.
constexpr int64_t kDtSteps[7] = {0, 1, -1, 2, -2, 3, -3};
// The extras byte.
constexpr uint8_t kMouseHeld = 0x01, kMouseTapped = 0x02, kButtonsTapped = 0x04, kKeysTapped = 0x08,
                  kClicks = 0x10, kScroll = 0x20, kDevice = 0x40;
constexpr int kDevices = 3;  // InputDevice's values
// Axis values: the stream number shifted by two, ored with how the value is written.
constexpr uint64_t kAxisRemoved = 0, kAxisWhole = 1, kAxisTenths = 2, kAxisRaw = 3;
constexpr int64_t kMaxTicks = 1'000'000'000;  // a frame time of up to 11 days in milliseconds
constexpr int64_t kMaxWhole = 1 << 24;        // integers a float holds exactly
constexpr int kMaxKey = 1 << 16;

// Table for the common reflected CRC-32, built on first use: entry i is the remainder of the
// single byte i after eight shift steps.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Folds signs into the low bit so that small steps either way stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
// The low bit picks an all-ones or all-zeros mask: 3 gives 1 xor -1, which is -2.
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Comparing bits instead of floats tells -0 from 0 and lets a NaN equal itself, as an exact replay
// needs.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// The frame time in whole milliseconds when it is exactly that, else -1.
int64_t MsTicks(float dt) {
    // A tick count is accepted if turning it back gives the same bits. 0.016f gives 16; a 60th of
    // a second rounds to 17, which is another float, so the result is -1.
    if (!std::isfinite(dt) || dt < 0.0f) return -1;
    const double ms = std::round(static_cast<double>(dt) * 1000.0);
    if (ms > static_cast<double>(kMaxTicks)) return -1;
    const int64_t k = static_cast<int64_t>(ms);
    return Bits(static_cast<float>(static_cast<double>(k) / 1000.0)) == Bits(dt) ? k : -1;
}
// Must stay the same calculation as the test in MsTicks, or accepted tick counts would decode to
// other frame times.
float FromTicks(int64_t k) { return static_cast<float>(static_cast<double>(k) / 1000.0); }

// Used by the encoder's test and by the decoder alike, so both round the same way: 5 gives exactly
// 0.5.
float Tenths(int64_t k) { return static_cast<float>(k) * 0.1f; }

// A coordinate as base plus a whole number, as the decoder rebuilds it.
float Shifted(float base, int64_t d) { return static_cast<float>(static_cast<double>(base) + static_cast<double>(d)); }
// From base 128.5, the value 130.5 gives d = 2. The value 130.25 also rounds to 2, but that
// rebuilds 130.5, so the result is false and the point is written raw. The bound matches the one
// the decoder enforces.
bool WholeStep(float value, float base, int64_t& d) {
    const double diff = static_cast<double>(value) - static_cast<double>(base);
    if (!std::isfinite(diff) || std::fabs(diff) > static_cast<double>(kMaxWhole)) return false;
    d = static_cast<int64_t>(std::llround(diff));
    return Bits(Shifted(base, d)) == Bits(value);
}

// Flips membership and keeps the list sorted. Toggling every entry of Difference(old, new) in the
// old list yields the new one, which is how the decoder follows held buttons and keys.
template <typename T>
void Toggle(std::vector<T>& sorted, T v) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), v);
    if (it != sorted.end() && *it == v)
        sorted.erase(it);
    else
        sorted.insert(it, v);
}

// Entries in exactly one of two sorted lists.
template <typename T>
std::vector<T> Difference(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<T> out;
    // Both inputs must be sorted: {1, 3} against {1, 4} gives {3, 4}, one released and one
    // pressed.
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

}  // namespace

uint32_t Crc32(std::string_view data, uint32_t crc) {
    const auto& t = CrcTable();
    // Inverting on the way in and out lets calls be chained: passing the result for one piece as
    // the start of the next gives the checksum of both joined.
    crc = ~crc;
    for (unsigned char c : data) crc = t[(crc ^ c) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// --- Encoder ---

void ReplayEncoder::Put(std::string_view data) {
    // The checksum runs along with the bytes, so it stays right when the recorder clears bytes_
    // between records.
    bytes_.append(data);
    crc_ = Crc32(data, crc_);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02. Zero
// still takes one byte, and 64 bits need at most ten.
void ReplayEncoder::PutVarint(uint64_t v) {
    char buf[10];
    size_t n = 0;
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        buf[n++] = static_cast<char>(b);
    } while (v);
    Put(std::string_view(buf, n));
}

// Lowest byte first whatever the machine's own order, so 0x01020304 is written as 04 03 02 01.
void ReplayEncoder::PutU32(uint32_t v) {
    char buf[4];
    for (int i = 0; i < 4; ++i) buf[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    Put(std::string_view(buf, 4));
}

// The low half goes first, as the decoder's U64 reads it.
void ReplayEncoder::PutU64(uint64_t v) {
    PutU32(static_cast<uint32_t>(v));
    PutU32(static_cast<uint32_t>(v >> 32));
}

void ReplayEncoder::PutFloat(float f) { PutU32(Bits(f)); }

void ReplayEncoder::PutPoint(Vec2 p, Vec2 base) {
    int64_t dx = 0, dy = 0;
    // The first number's low bit tells the form: whole pixels from the base, or raw floats.
    if (WholeStep(p.x, base.x, dx) && WholeStep(p.y, base.y, dy)) {
        // The set low bit keeps this number from being 0, which stands for the raw form. A dx of
        // -3 folds to 5 and is written as 11. If either coordinate fails the test, both go raw.
        PutVarint((ZigZag(dx) << 1) | 1);
        PutVarint(ZigZag(dy));
    } else {
        PutVarint(0);
        PutFloat(p.x);
        PutFloat(p.y);
    }
}

// Numbers run from 0 in order of first use, and a new name writes its own record at once. The
// decoder insists on that order and on the definition coming before any use, so this must not run
// while a frame record is being written.
uint32_t ReplayEncoder::NameId(Name name) {
    auto it = names_.find(name.Id());
    if (it != names_.end()) return it->second;
    const uint32_t id = static_cast<uint32_t>(names_.size());
    names_.emplace(name.Id(), id);
    const std::string& text = name.Str();
    PutByte(static_cast<uint8_t>(ReplayRecord::Name));
    PutVarint(id);
    // The decoder refuses longer names, so the text is cut to its limit.
    const size_t len = std::min<size_t>(text.size(), ReplayDecoder::kMaxNameBytes);
    PutVarint(len);
    Put(std::string_view(text.data(), len));
    return id;
}

// Works in three steps: it defines new names, compares the input with the previous frame's to
// build the tag and the extras byte, then writes the parts in the order ReadFrame reads them. A
// part without change costs nothing beyond its clear bit. A new part needs a matching step in
// ReadFrame at the same place.
void ReplayEncoder::Frame(float dt, const InputFrame& f) {
    // New names get their numbers in the order of their texts, so the bytes do not depend on the
    // order of a hash table.
    std::vector<Name> used;
    for (const auto& [name, value] : f.axes) used.push_back(name);
    for (const Name& n : f.buttonsHeld) used.push_back(n);
    for (const Name& n : f.buttonsTapped) used.push_back(n);
    std::sort(used.begin(), used.end(), [](const Name& a, const Name& b) { return a.Str() < b.Str(); });
    // Name records go out here, ahead of the frame's tag; from the tag on, the names_.at lookups
    // find every number already given.
    for (const Name& n : used) NameId(n);

    std::vector<std::pair<uint32_t, uint32_t>> axes;
    // Values are held as bits so that the comparison with the previous frame is exact.
    for (const auto& [name, value] : f.axes) axes.emplace_back(names_.at(name.Id()), Bits(value));
    std::sort(axes.begin(), axes.end());
    auto ids = [this](const std::unordered_set<Name>& set) {
        std::vector<uint32_t> out;
        for (const Name& n : set) out.push_back(names_.at(n.Id()));
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<uint32_t> buttons = ids(f.buttonsHeld), tapped = ids(f.buttonsTapped);
    auto keyList = [](const std::unordered_set<int>& set) {
        std::vector<int> out;
        // The decoder refuses keys outside 0 to 65535, so they are left out here.
        for (int k : set)
            if (k >= 0 && k < kMaxKey) out.push_back(k);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<int> keys = keyList(f.keysHeld), keysTapped = keyList(f.keysTapped);

    // What changed against the previous frame.
    std::vector<std::pair<uint32_t, uint32_t>> axisChanges;  // number, bits; removal marked below
    std::vector<uint32_t> axisRemovals;
    {
        size_t i = 0, j = 0;
        // Walks two lists sorted by number side by side. With axes 1 and 2 before and 2 and 3 now,
        // 1 is a removal, 3 is a change, and 2 is a change if its bits differ.
        while (i < axes_.size() || j < axes.size()) {
            if (j == axes.size() || (i < axes_.size() && axes_[i].first < axes[j].first)) {
                axisRemovals.push_back(axes_[i++].first);
            } else if (i == axes_.size() || axes[j].first < axes_[i].first) {
                axisChanges.push_back(axes[j++]);
            } else {
                if (axes_[i].second != axes[j].second) axisChanges.push_back(axes[j]);
                ++i;
                ++j;
            }
        }
    }
    const std::vector<uint32_t> buttonToggles = Difference(buttons_, buttons);
    const std::vector<int> keyToggles = Difference(keys_, keys);
    const bool mouseMoved = Bits(f.mousePosition.x) != Bits(mousePosition_.x) ||
                            Bits(f.mousePosition.y) != Bits(mousePosition_.y);
    // Held mouse buttons are written when they change, but taps whenever present, because the
    // decoder clears taps on every frame.
    const bool mouseChanged = f.mouseHeld[0] != mouse_[0] || f.mouseHeld[1] != mouse_[1] || f.mouseHeld[2] != mouse_[2];
    const bool anyTap = f.mouseTapped[0] || f.mouseTapped[1] || f.mouseTapped[2];

    uint8_t extras = 0;
    if (mouseChanged) extras |= kMouseHeld;
    if (anyTap) extras |= kMouseTapped;
    if (!tapped.empty()) extras |= kButtonsTapped;
    if (!keysTapped.empty()) extras |= kKeysTapped;
    if (!f.clicks.empty()) extras |= kClicks;
    // Positive zero is what the decoder resets scroll to, so any other bit pattern, -0 included,
    // has to be written.
    if (Bits(f.scroll) != 0) extras |= kScroll;
    if (f.device != device_) extras |= kDevice;

    const uint32_t bits = Bits(dt);
    const int64_t ticks = MsTicks(dt);
    uint8_t tag = kDtGiven;
    // Equal bits repeat the previous time even when it is not in whole milliseconds.
    if (bits == dtBits_) {
        tag = kDtSame;
    } else if (ticks >= 0 && dtTicks_ >= 0) {
        // A step needs both times in whole milliseconds: 16 after 17 is a step of -1, code 2. With
        // no match the tag stays at kDtGiven.
        for (uint8_t c = 1; c < kDtGiven; ++c)
            if (ticks == dtTicks_ + kDtSteps[c]) tag = c;
    }
    if (!axisChanges.empty() || !axisRemovals.empty()) tag |= kAxes;
    if (!buttonToggles.empty() || !keyToggles.empty()) tag |= kHeld;
    if (mouseMoved) tag |= kMouseAt;
    if (extras) tag |= kExtras;

    PutByte(tag);
    // An even number is twice the milliseconds, so 16 ms is written as 32; the number 1 announces
    // a raw float.
    if ((tag & kDtMask) == kDtGiven) {
        if (ticks >= 0) {
            PutVarint(static_cast<uint64_t>(ticks) << 1);
        } else {
            PutVarint(1);
            PutFloat(dt);
        }
    }
    if (tag & kAxes) {
        // One count covers removals and changes, since the low two bits of each entry tell them
        // apart: axis 5 with a whole value starts with 21.
        PutVarint(axisChanges.size() + axisRemovals.size());
        for (uint32_t id : axisRemovals) PutVarint((static_cast<uint64_t>(id) << 2) | kAxisRemoved);
        for (const auto& [id, vbits] : axisChanges) {
            const float v = std::bit_cast<float>(vbits);
            const bool finite = std::isfinite(v) && std::fabs(v) <= static_cast<float>(kMaxWhole);
            const int64_t whole = finite ? static_cast<int64_t>(std::llround(v)) : 0;
            const int64_t tenths = finite && std::fabs(v) * 10.0f <= static_cast<float>(kMaxWhole)
                                       ? static_cast<int64_t>(std::llround(static_cast<double>(v) * 10.0))
                                       : 0;
            // Takes the first form that gives the exact bits back: 1.0 goes as whole 1, 0.5 as 5
            // tenths, 0.123 raw. -0 also goes raw, because both short forms would return +0.
            if (finite && Bits(static_cast<float>(whole)) == vbits) {
                PutVarint((static_cast<uint64_t>(id) << 2) | kAxisWhole);
                PutVarint(ZigZag(whole));
            } else if (finite && Bits(Tenths(tenths)) == vbits) {
                PutVarint((static_cast<uint64_t>(id) << 2) | kAxisTenths);
                PutVarint(ZigZag(tenths));
            } else {
                PutVarint((static_cast<uint64_t>(id) << 2) | kAxisRaw);
                PutFloat(v);
            }
        }
    }
    if (tag & kHeld) {
        PutVarint(buttonToggles.size());
        for (uint32_t id : buttonToggles) PutVarint(id);
        PutVarint(keyToggles.size());
        for (int k : keyToggles) PutVarint(static_cast<uint64_t>(k));
    }
    // Relative to the previous position, which the decoder still holds when it reads this.
    if (tag & kMouseAt) PutPoint(f.mousePosition, mousePosition_);
    if (extras) {
        PutByte(extras);
        if (extras & kMouseHeld)
            PutByte(static_cast<uint8_t>((f.mouseHeld[0] ? 1 : 0) | (f.mouseHeld[1] ? 2 : 0) | (f.mouseHeld[2] ? 4 : 0)));
        if (extras & kMouseTapped)
            PutByte(static_cast<uint8_t>((f.mouseTapped[0] ? 1 : 0) | (f.mouseTapped[1] ? 2 : 0) |
                                         (f.mouseTapped[2] ? 4 : 0)));
        if (extras & kButtonsTapped) {
            PutVarint(tapped.size());
            for (uint32_t id : tapped) PutVarint(id);
        }
        if (extras & kKeysTapped) {
            PutVarint(keysTapped.size());
            for (int k : keysTapped) PutVarint(static_cast<uint64_t>(k));
        }
        if (extras & kClicks) {
            // Clicks past the limit are dropped, since the decoder would refuse the larger count.
            const size_t n = std::min<size_t>(f.clicks.size(), ReplayDecoder::kMaxListEntries);
            PutVarint(n);
            // Clicks are measured from this frame's mouse position, so the position must be
            // written before them.
            for (size_t i = 0; i < n; ++i) PutPoint(f.clicks[i], f.mousePosition);
        }
        if (extras & kScroll) PutFloat(f.scroll);
        // Clamped to the values the decoder accepts.
        if (extras & kDevice) PutByte(static_cast<uint8_t>(std::clamp(static_cast<int>(f.device), 0, kDevices - 1)));
    }

    // The remembered state changes last, as everything above compares against the previous frame.
    // It must match what the decoder holds after reading this record, or later differences would
    // apply to the wrong base.
    dtBits_ = bits;
    dtTicks_ = ticks;
    axes_ = std::move(axes);
    buttons_ = std::move(buttons);
    keys_ = std::move(keys);
    for (int m = 0; m < 3; ++m) mouse_[m] = f.mouseHeld[m];
    mousePosition_ = f.mousePosition;
    device_ = f.device;
    ++frames_;
}

void ReplayEncoder::Screen(int width, int height) {
    PutByte(static_cast<uint8_t>(ReplayRecord::Screen));
    // Clamped to the decoder's range, so a negative size is written as 0.
    PutVarint(static_cast<uint64_t>(std::clamp(width, 0, ReplayDecoder::kMaxScreenSide)));
    PutVarint(static_cast<uint64_t>(std::clamp(height, 0, ReplayDecoder::kMaxScreenSide)));
}

void ReplayEncoder::Pause(bool paused) {
    PutByte(static_cast<uint8_t>(ReplayRecord::Pause));
    PutByte(paused ? 1 : 0);
}

void ReplayEncoder::Action(std::string_view text) {
    text = text.substr(0, ReplayDecoder::kMaxTextBytes);
    PutByte(static_cast<uint8_t>(ReplayRecord::Action));
    PutVarint(text.size());
    Put(text);
}

// Closes a block: the checksum covers the bytes since the previous one, including this record's
// tag, frame count and hash.
void ReplayEncoder::Check(uint64_t stateHash) {
    PutByte(static_cast<uint8_t>(ReplayRecord::Check));
    PutVarint(frames_);
    PutU64(stateHash);
    // Taken before it is written, because PutU32 runs its own bytes through crc_ too.
    const uint32_t crc = crc_;
    PutU32(crc);
    // The next block starts after the stored checksum, where the decoder's VerifyBlock also puts
    // blockStart_.
    crc_ = 0;
}

// Like a check, but with the closing text in place of the state hash; its checksum covers the
// last, possibly short, block.
void ReplayEncoder::End(std::string_view text) {
    text = text.substr(0, ReplayDecoder::kMaxTextBytes);
    PutByte(static_cast<uint8_t>(ReplayRecord::End));
    PutVarint(frames_);
    PutVarint(text.size());
    Put(text);
    const uint32_t crc = crc_;
    PutU32(crc);
    crc_ = 0;
}

// --- Decoder ---

bool ReplayDecoder::Fail(Fault f, const char* why) {
    // Returning false lets callers write "return Fail(...)". The fault stays set, and Next refuses
    // to go on from then on.
    fault_ = f;
    error_ = why;
    return false;
}

bool ReplayDecoder::Byte(uint8_t& b) {
    // Running out of bytes is Truncated, while a value that breaks the format is Damaged.
    // ScanReplay treats the two differently.
    if (pos_ >= data_.size()) return Fail(Fault::Truncated, "the file ends inside a record");
    b = static_cast<uint8_t>(data_[pos_++]);
    return true;
}

bool ReplayDecoder::Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t b = 0;
        if (!Byte(b)) return false;
        // Nine bytes have filled 63 bits by now, so the tenth may add just the lowest of its
        // seven.
        if (shift == 63 && (b & 0x7E)) return Fail(Fault::Damaged, "a number is too large");
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return Fail(Fault::Damaged, "a number is too long");
}

// Bounds a number before it serves as a loop count, length or key, so a bad one fails at once
// instead of driving a huge loop.
bool ReplayDecoder::Count(uint32_t& n, uint32_t max) {
    uint64_t v = 0;
    if (!Varint(v)) return false;
    if (v > max) return Fail(Fault::Damaged, "a count is out of range");
    n = static_cast<uint32_t>(v);
    return true;
}

bool ReplayDecoder::U32(uint32_t& v) {
    // Compares the bytes left rather than adding to pos_, so the test cannot overflow.
    if (pos_ > data_.size() || data_.size() - pos_ < 4) return Fail(Fault::Truncated, "the file ends inside a record");
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
}

bool ReplayDecoder::U64(uint64_t& v) {
    uint32_t lo = 0, hi = 0;
    if (!U32(lo) || !U32(hi)) return false;
    v = (static_cast<uint64_t>(hi) << 32) | lo;
    return true;
}

bool ReplayDecoder::Float(float& f) {
    uint32_t b = 0;
    if (!U32(b)) return false;
    f = std::bit_cast<float>(b);
    return true;
}

bool ReplayDecoder::Point(Vec2& p, Vec2 base) {
    uint64_t first = 0;
    if (!Varint(first)) return false;
    // 0 means two raw floats follow; any other valid first number is odd.
    if (first == 0) return Float(p.x) && Float(p.y);
    if (!(first & 1)) return Fail(Fault::Damaged, "a point has an unknown form");
    uint64_t zy = 0;
    if (!Varint(zy)) return false;
    const int64_t dx = UnZigZag(first >> 1), dy = UnZigZag(zy);
    if (std::llabs(dx) > kMaxWhole || std::llabs(dy) > kMaxWhole) return Fail(Fault::Damaged, "a point is out of range");
    // base is a copy, so p may be the very point it came from, as with the mouse position in
    // ReadFrame.
    p = {Shifted(base.x, dx), Shifted(base.y, dy)};
    return true;
}

bool ReplayDecoder::NameRef(uint32_t& id) {
    uint64_t v = 0;
    if (!Varint(v)) return false;
    // Numbers index names_ directly, so one at or past its size has no definition yet.
    if (v >= names_.size()) return Fail(Fault::Damaged, "a name is used before it is defined");
    id = static_cast<uint32_t>(v);
    return true;
}

// Applies one frame's differences to frame_ in place. When it returns false, frame_ and dtTicks_
// may be half changed, and Next puts the earlier ones back.
bool ReplayDecoder::ReadFrame(uint8_t tag) {
    RecordedFrame& f = frame_;
    switch (tag & kDtMask) {
        // The previous frame's dt is still in place and stands.
        case kDtSame: break;
        case kDtGiven: {
            uint64_t v = 0;
            if (!Varint(v)) return false;
            if (v == 1) {
                float dt = 0;
                if (!Float(dt)) return false;
                if (!std::isfinite(dt) || dt < 0.0f) return Fail(Fault::Damaged, "a frame time is not a time");
                f.dt = dt;
            } else {
                // Of the odd numbers just 1 has a meaning, the raw float handled above.
                if (v & 1) return Fail(Fault::Damaged, "a frame time has an unknown form");
                if ((v >> 1) > static_cast<uint64_t>(kMaxTicks)) return Fail(Fault::Damaged, "a frame time is out of range");
                f.dt = FromTicks(static_cast<int64_t>(v >> 1));
            }
            break;
        }
        default:
            // After a time that is not in whole milliseconds there is nothing to step from; the
            // encoder gives such a next time in full or as the same.
            if (dtTicks_ < 0) return Fail(Fault::Damaged, "a frame time steps from one that is not in milliseconds");
            dtTicks_ += kDtSteps[tag & kDtMask];
            if (dtTicks_ < 0 || dtTicks_ > kMaxTicks) return Fail(Fault::Damaged, "a frame time is out of range");
            f.dt = FromTicks(dtTicks_);
    }
    // Worked out from the float just as the encoder does, so both agree on whether the next frame
    // may use a step.
    dtTicks_ = MsTicks(f.dt);
    if (tag & kAxes) {
        uint32_t n = 0;
        if (!Count(n, kMaxListEntries)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t key = 0;
            if (!Varint(key)) return false;
            const uint64_t kind = key & 3;
            const uint64_t id = key >> 2;
            if (id >= names_.size()) return Fail(Fault::Damaged, "a name is used before it is defined");
            const uint32_t nid = static_cast<uint32_t>(id);
            // The axes stay sorted by number, so the search finds the entry or the place where a
            // new one belongs.
            auto it = std::lower_bound(f.axes.begin(), f.axes.end(), nid,
                                       [](const std::pair<uint32_t, float>& a, uint32_t b) { return a.first < b; });
            const bool present = it != f.axes.end() && it->first == nid;
            if (kind == kAxisRemoved) {
                if (!present) return Fail(Fault::Damaged, "an axis is removed that was not there");
                f.axes.erase(it);
                continue;
            }
            float value = 0.0f;
            if (kind == kAxisRaw) {
                if (!Float(value)) return false;
            } else {
                uint64_t z = 0;
                if (!Varint(z)) return false;
                const int64_t k = UnZigZag(z);
                // The encoder keeps whole values and tenths within this bound, where a float still
                // holds the integer exactly.
                if (std::llabs(k) > kMaxWhole) return Fail(Fault::Damaged, "an axis value is out of range");
                value = kind == kAxisWhole ? static_cast<float>(k) : Tenths(k);
            }
            // The axes have not changed since the search, so its iterator still holds for the
            // update or the insertion.
            if (present)
                it->second = value;
            else
                f.axes.insert(it, {nid, value});
        }
    }
    if (tag & kHeld) {
        uint32_t n = 0;
        if (!Count(n, kMaxListEntries)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t id = 0;
            if (!NameRef(id)) return false;
            // The record lists changes, not what is held: a listed button is released if it was
            // held and pressed if not.
            Toggle(f.buttonsHeld, id);
        }
        if (!Count(n, kMaxListEntries)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t k = 0;
            if (!Count(k, kMaxKey - 1)) return false;
            Toggle(f.keysHeld, static_cast<int>(k));
        }
    }
    if (tag & kMouseAt) {
        if (!Point(f.mousePosition, f.mousePosition)) return false;
    }
    // One-frame events last one frame.
    f.buttonsTapped.clear();
    f.keysTapped.clear();
    f.clicks.clear();
    f.scroll = 0.0f;
    for (bool& t : f.mouseTapped) t = false;
    // Held buttons, keys, axes, mouse position and device carry over from the previous frame
    // unless a part of this one changes them.
    if (tag & kExtras) {
        uint8_t e = 0;
        if (!Byte(e)) return false;
        // The encoder leaves this bit clear, so a set one means damage or an unknown format.
        if (e & 0x80) return Fail(Fault::Damaged, "a frame has unknown events");
        uint8_t b = 0;
        if (e & kMouseHeld) {
            if (!Byte(b)) return false;
            if (b & ~7) return Fail(Fault::Damaged, "a frame has unknown mouse buttons");
            // One bit for each button: 5 means the first and third are held.
            for (int m = 0; m < 3; ++m) f.mouseHeld[m] = (b >> m) & 1;
        }
        if (e & kMouseTapped) {
            if (!Byte(b)) return false;
            if (b & ~7) return Fail(Fault::Damaged, "a frame has unknown mouse buttons");
            for (int m = 0; m < 3; ++m) f.mouseTapped[m] = (b >> m) & 1;
        }
        if (e & kButtonsTapped) {
            uint32_t n = 0;
            if (!Count(n, kMaxListEntries)) return false;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t id = 0;
                if (!NameRef(id)) return false;
                f.buttonsTapped.push_back(id);
            }
            // Sorted again here, so the list's order does not depend on what the file holds.
            std::sort(f.buttonsTapped.begin(), f.buttonsTapped.end());
        }
        if (e & kKeysTapped) {
            uint32_t n = 0;
            if (!Count(n, kMaxListEntries)) return false;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t k = 0;
                if (!Count(k, kMaxKey - 1)) return false;
                f.keysTapped.push_back(static_cast<int>(k));
            }
            std::sort(f.keysTapped.begin(), f.keysTapped.end());
        }
        if (e & kClicks) {
            uint32_t n = 0;
            if (!Count(n, kMaxListEntries)) return false;
            for (uint32_t i = 0; i < n; ++i) {
                Vec2 p;
                // f.mousePosition is already this frame's, the same base the encoder used.
                if (!Point(p, f.mousePosition)) return false;
                f.clicks.push_back(p);
            }
        }
        if (e & kScroll) {
            if (!Float(f.scroll)) return false;
        }
        if (e & kDevice) {
            if (!Byte(b)) return false;
            // Checked before the cast, so the device is one of the known values.
            if (b >= kDevices) return Fail(Fault::Damaged, "a frame names an unknown device");
            f.device = static_cast<InputDevice>(b);
        }
    }
    return true;
}

// crcAt is where the record's own fields end and the stored checksum begins. The block from
// blockStart_ to there must match it; the next block then starts behind the checksum.
bool ReplayDecoder::VerifyBlock(size_t crcAt) {
    uint32_t stored = 0;
    if (!U32(stored)) return false;
    if (Crc32(data_.substr(blockStart_, crcAt - blockStart_)) != stored)
        return Fail(Fault::Damaged, "a check of the bytes failed");
    blockStart_ = pos_;
    return true;
}

// Looks at the next tag without moving or checking it, so the kind may be a name record or an
// unknown value. False at the end of the bytes, after the end record or after a fault.
bool ReplayDecoder::Peek(ReplayRecord& kind) const {
    if (ended_ || fault_ != Fault::None || offset_ >= data_.size()) return false;
    const uint8_t tag = static_cast<uint8_t>(data_[offset_]);
    kind = (tag & 0x80) ? static_cast<ReplayRecord>(tag) : ReplayRecord::Frame;
    return true;
}

// Reads with pos_ and moves offset_ on when a whole record has been accepted, so after a fault
// offset_ still marks the start of the bad record. False covers a fault, the end record already
// read and plain lack of bytes; fault_ and ended_ tell them apart.
bool ReplayDecoder::Next(Step& step) {
    if (ended_ || fault_ != Fault::None) return false;
    for (;;) {
        // Stopping between two records is not a fault here; ScanReplay reports it as truncated
        // when no end record came.
        if (offset_ >= data_.size()) return false;
        pos_ = offset_;
        uint8_t tag = 0;
        Byte(tag);
        step = Step{};
        if (!(tag & 0x80)) {
            // A failed frame leaves the last whole one in place for whoever plays it.
            RecordedFrame keep = frame_;
            // The tick count goes with the frame: restoring one without the other would break the
            // next step of the frame time.
            const int64_t keepTicks = dtTicks_;
            if (!ReadFrame(tag)) {
                frame_ = std::move(keep);
                dtTicks_ = keepTicks;
                return false;
            }
            ++frames_;
            offset_ = pos_;
            step.kind = ReplayRecord::Frame;
            return true;
        }
        switch (static_cast<ReplayRecord>(tag)) {
            case ReplayRecord::Name: {
                uint64_t id = 0;
                uint32_t len = 0;
                if (!Varint(id)) return false;
                // A name's number is its place in names_, so definitions must arrive as 0, 1, 2
                // and so on.
                if (id != names_.size()) return Fail(Fault::Damaged, "a name is defined out of order");
                if (names_.size() >= kMaxNames) return Fail(Fault::Damaged, "too many names");
                if (!Count(len, kMaxNameBytes)) return false;
                // pos_ is not past the end here, so the subtraction cannot wrap.
                if (data_.size() - pos_ < len) return Fail(Fault::Truncated, "the file ends inside a record");
                names_.emplace_back(data_.substr(pos_, len));
                pos_ += len;
                offset_ = pos_;
                // Names are taken in silently; the loop goes on until there is a record for the
                // caller.
                continue;
            }
            case ReplayRecord::Screen: {
                uint32_t w = 0, h = 0;
                if (!Count(w, kMaxScreenSide) || !Count(h, kMaxScreenSide)) return false;
                step.kind = ReplayRecord::Screen;
                step.width = static_cast<int>(w);
                step.height = static_cast<int>(h);
                break;
            }
            case ReplayRecord::Pause: {
                uint8_t b = 0;
                if (!Byte(b)) return false;
                if (b > 1) return Fail(Fault::Damaged, "a pause is neither on nor off");
                step.kind = ReplayRecord::Pause;
                step.paused = b == 1;
                break;
            }
            case ReplayRecord::Action:
            case ReplayRecord::End: {
                // Both kinds carry a text; the end also has a frame count before it and a checksum
                // after it.
                const bool end = static_cast<ReplayRecord>(tag) == ReplayRecord::End;
                uint64_t count = 0;
                if (end) {
                    if (!Varint(count)) return false;
                    // A wrong count means frames were lost or added, even if each record reads
                    // well by itself.
                    if (count != frames_) return Fail(Fault::Damaged, "the end counts other frames than the file holds");
                }
                uint32_t len = 0;
                if (!Count(len, kMaxTextBytes)) return false;
                if (data_.size() - pos_ < len) return Fail(Fault::Truncated, "the file ends inside a record");
                step.text.assign(data_.substr(pos_, len));
                pos_ += len;
                if (end) {
                    if (!VerifyBlock(pos_)) return false;
                    // Set once the checksum holds. Bytes after the end record are then ignored, as
                    // Next returns false.
                    ended_ = true;
                }
                step.kind = static_cast<ReplayRecord>(tag);
                break;
            }
            case ReplayRecord::Check: {
                uint64_t count = 0;
                if (!Varint(count)) return false;
                if (count != frames_) return Fail(Fault::Damaged, "a check counts other frames than the file holds");
                if (!U64(step.stateHash)) return false;
                // A bad checksum fails the check as a whole, so its state hash is not handed on
                // for comparison.
                if (!VerifyBlock(pos_)) return false;
                step.kind = ReplayRecord::Check;
                break;
            }
            default: return Fail(Fault::Damaged, "a record of an unknown kind");
        }
        offset_ = pos_;
        return true;
    }
}

// Decodes everything once without playing it. A recording that merely stops early can play all its
// whole frames, while a damaged one is trusted up to its last good checksum.
ReplayScan ScanReplay(std::string_view bytes) {
    ReplayScan scan;
    ReplayDecoder d(bytes);
    ReplayDecoder::Step step;
    // Frames covered by a checksum that matched, since Next returns a check or an end after
    // verifying its block.
    uint64_t checked = 0;
    while (d.Next(step)) {
        if (step.kind == ReplayRecord::Check) checked = d.frames();
        if (step.kind == ReplayRecord::End) {
            checked = d.frames();
            scan.endText = step.text;
        }
    }
    scan.wholeFrames = d.frames();
    scan.ended = d.ended();
    scan.fault = d.fault();
    scan.faultOffset = d.offset();
    scan.error = d.error();
    if (!scan.ended && scan.fault == ReplayDecoder::Fault::None) {
        scan.fault = ReplayDecoder::Fault::Truncated;
        scan.error = "the file ends without its end record";
    }
    // With checks at 300 and 600, damage after frame 650 leaves 600 playable frames; a file cut
    // off at the same place keeps all 650.
    scan.playableFrames = scan.fault == ReplayDecoder::Fault::Damaged ? checked : d.frames();
    return scan;
}

// names caches the decoder's names by number and grows as new ones are defined, so the caller must
// keep one vector for one decoder. Everything in out is replaced, which lets the same InputFrame
// be used again for each frame.
void ToInputFrame(const RecordedFrame& r, const ReplayDecoder& decoder, std::vector<Name>& names, InputFrame& out) {
    while (names.size() < decoder.nameCount()) names.emplace_back(decoder.NameOf(static_cast<uint32_t>(names.size())));
    out.axes.clear();
    // The lookup stays in range: ReadFrame refuses numbers without a definition, and the cache has
    // just been filled up to the decoder's count.
    for (const auto& [id, value] : r.axes) out.axes[names[id]] = value;
    out.buttonsHeld.clear();
    for (uint32_t id : r.buttonsHeld) out.buttonsHeld.insert(names[id]);
    out.buttonsTapped.clear();
    for (uint32_t id : r.buttonsTapped) out.buttonsTapped.insert(names[id]);
    out.keysHeld.clear();
    out.keysHeld.insert(r.keysHeld.begin(), r.keysHeld.end());
    out.keysTapped.clear();
    out.keysTapped.insert(r.keysTapped.begin(), r.keysTapped.end());
    for (int m = 0; m < 3; ++m) {
        out.mouseHeld[m] = r.mouseHeld[m];
        out.mouseTapped[m] = r.mouseTapped[m];
    }
    out.mousePosition = r.mousePosition;
    out.scroll = r.scroll;
    out.clicks = r.clicks;
    out.device = r.device;
}

}  // namespace engine
