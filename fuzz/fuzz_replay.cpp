// Any bytes as a replay file, and as the records after a header: refused or read up to a fault,
// every frame turned into the input the game reads, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ReplayFile.h"
#include "engine/core/Log.h"
#include "engine/replay/ReplayStream.h"

namespace {
// Names are interned for good: past this many the frames are decoded but not made into input, so
// a long run of the fuzzer does not fill its memory with names.
constexpr size_t kNameBudget = 200000;
size_t interned = 0;

// Plays the records as the replay does: every step, every frame made into an InputFrame.
void Play(std::string_view records) {
    const engine::ReplayScan scan = engine::ScanReplay(records);
    engine::ReplayDecoder d(records);
    std::vector<engine::Name> names;
    engine::InputFrame frame;
    engine::ReplayDecoder::Step step;
    uint64_t frames = 0;
    while (frames < scan.playableFrames && d.Next(step)) {
        if (step.kind != engine::ReplayRecord::Frame) continue;
        if (interned < kNameBudget) {
            const size_t before = names.size();
            engine::ToInputFrame(d.frame(), d, names, frame);
            interned += names.size() - before;
        }
        ++frames;
    }
    if (frames != scan.playableFrames) __builtin_trap();  // the scan promised frames that are not there
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetPrinting(false), true);
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    app::ReplayHeader header;
    std::string_view records;
    std::string error;
    if (app::ReadReplayFile(bytes, header, records, error)) {
        (void)app::IdentityMismatch(header, "fuzz");
        Play(records);
    }
    Play(bytes);
    return 0;
}
