// The record stream of a replay: for every rendered frame its frame time and the input the game
// read (named axes and buttons, keys, mouse, clicks), and between frames the events that are not
// input (screen size, application pause, the program's own actions), with periodic checks of the
// stream's bytes and of the game's state, and an end record.
//
// Each frame is coded against the one before it: a frame in which nothing changed is one byte,
// a frame time that moved by up to 3 milliseconds costs nothing more. Names are defined once, by text,
// the first time they are used. Reading never trusts the bytes: every count and size is bounded,
// and a fault stops the decoder where it was found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

// CRC-32 (IEEE 802.3) of `data`, continuing from `crc` (0 to start).
uint32_t Crc32(std::string_view data, uint32_t crc = 0);

// One frame as recorded. Names are the stream's numbers (ReplayDecoder::NameOf gives the text);
// lists are sorted.
struct RecordedFrame {
    float dt = 0.0f;
    std::vector<std::pair<uint32_t, float>> axes;
    std::vector<uint32_t> buttonsHeld, buttonsTapped;
    std::vector<int> keysHeld, keysTapped;
    bool mouseHeld[3] = {false, false, false};
    bool mouseTapped[3] = {false, false, false};
    Vec2 mousePosition;
    float scroll = 0.0f;
    std::vector<Vec2> clicks;
    InputDevice device = InputDevice::KeyboardMouse;
};

enum class ReplayRecord : uint8_t {
    Frame = 0,
    Name = 0x81,
    Screen = 0x82,
    Pause = 0x83,
    Action = 0x84,
    Check = 0x85,
    End = 0x86,
};

// Writes records. Bytes gather in `bytes()` until the caller takes them.
class ReplayEncoder {
public:
    void Frame(float dt, const InputFrame& frame);
    void Screen(int width, int height);
    void Pause(bool paused);
    // Something the program did between frames that the replay must do too (its own text).
    void Action(std::string_view text);
    // A check of the bytes since the last check and of the game's state (a hash the program makes).
    void Check(uint64_t stateHash);
    // The last record: the run's closing text (the program's), covered by a check of its bytes.
    void End(std::string_view text);

    std::string& bytes() { return bytes_; }
    uint64_t frames() const { return frames_; }

private:
    void Put(std::string_view data);
    void PutByte(uint8_t b) { Put(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
    void PutVarint(uint64_t v);
    void PutFloat(float f);
    void PutU32(uint32_t v);
    void PutU64(uint64_t v);
    void PutPoint(Vec2 p, Vec2 base);
    uint32_t NameId(Name name);

    std::string bytes_;
    uint32_t crc_ = 0;  // of the bytes since the last check
    uint64_t frames_ = 0;
    std::unordered_map<uint32_t, uint32_t> names_;  // engine name id -> stream number
    // The previous frame, in the stream's terms.
    bool first_ = true;
    uint32_t dtBits_ = 0;
    int64_t dtTicks_ = 0;  // whole milliseconds, or -1 when the frame time is not
    std::vector<std::pair<uint32_t, uint32_t>> axes_;  // stream number, value bits; sorted
    std::vector<uint32_t> buttons_;
    std::vector<int> keys_;
    bool mouse_[3] = {false, false, false};
    Vec2 mousePosition_;
    InputDevice device_ = InputDevice::KeyboardMouse;
};

// Reads records from the bytes after a replay file's header.
class ReplayDecoder {
public:
    enum class Fault { None, Truncated, Damaged };

    struct Step {
        ReplayRecord kind = ReplayRecord::Frame;
        int width = 0, height = 0;  // Screen
        bool paused = false;        // Pause
        std::string text;           // Action, End
        uint64_t stateHash = 0;     // Check
    };

    // Most names, list entries and bytes of text a stream may hold; more is damage.
    static constexpr uint32_t kMaxNames = 4096;
    static constexpr uint32_t kMaxNameBytes = 256;
    static constexpr uint32_t kMaxListEntries = 4096;
    static constexpr uint32_t kMaxTextBytes = 1u << 20;
    static constexpr int kMaxScreenSide = 1 << 16;

    explicit ReplayDecoder(std::string_view bytes) : data_(bytes) {}

    // Reads the next record; false at the end of the bytes, after the end record or at a fault.
    // Name records are taken in passing (never returned). A frame's content is in frame().
    bool Next(Step& step);
    // The kind of the next record without reading it; false when no record follows.
    bool Peek(ReplayRecord& kind) const;

    const RecordedFrame& frame() const { return frame_; }
    // The text of a stream name number.
    const std::string& NameOf(uint32_t id) const { return names_[id]; }
    size_t nameCount() const { return names_.size(); }
    uint64_t frames() const { return frames_; }
    // Bytes read so far; after a fault, where the faulty record began.
    size_t offset() const { return offset_; }
    bool ended() const { return ended_; }
    Fault fault() const { return fault_; }
    const std::string& error() const { return error_; }

private:
    bool Fail(Fault f, const char* why);
    bool Byte(uint8_t& b);
    bool Varint(uint64_t& v);
    bool Count(uint32_t& n, uint32_t max);
    bool Float(float& f);
    bool U32(uint32_t& v);
    bool U64(uint64_t& v);
    bool Point(Vec2& p, Vec2 base);
    bool NameRef(uint32_t& id);
    bool ReadFrame(uint8_t tag);
    bool VerifyBlock(size_t crcAt);

    std::string_view data_;
    size_t pos_ = 0;     // read position inside the record being read
    size_t offset_ = 0;  // start of the next record
    size_t blockStart_ = 0;
    uint64_t frames_ = 0;
    bool ended_ = false;
    Fault fault_ = Fault::None;
    std::string error_;
    std::vector<std::string> names_;
    RecordedFrame frame_;
    int64_t dtTicks_ = 0;
};

// What a stream holds, read to its end: the frames that can be played, and where and why reading
// stopped. Frames after the last passed check are played only when the stream merely ends early
// (a run that crashed or was cut off); after damage, play stops at the last passed check.
struct ReplayScan {
    uint64_t playableFrames = 0;
    uint64_t wholeFrames = 0;
    bool ended = false;  // the end record was read and its check passed
    ReplayDecoder::Fault fault = ReplayDecoder::Fault::None;
    size_t faultOffset = 0;
    std::string error;
    std::string endText;
};
ReplayScan ScanReplay(std::string_view bytes);

// The input the game reads for a recorded frame; `names` holds the engine's names by stream
// number (grown as needed from `decoder`).
void ToInputFrame(const RecordedFrame& recorded, const ReplayDecoder& decoder, std::vector<Name>& names,
                  InputFrame& out);

}  // namespace engine
