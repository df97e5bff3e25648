/*
 * Feeds a decoded recording to the game one frame at a time. For each frame the caller runs
 * NextFrame, which queues the events found on the way, then ApplyEvents, then lets the input
 * system call Sample. Sample hands over the decoder's current frame and consumes a check that
 * directly follows it.
 */
#include "engine/replay/ReplayPlayer.h"

#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"

namespace engine {

ReplayPlayer::ReplayPlayer(std::string_view records, uint64_t frames, std::function<uint64_t()> stateHash,
                           std::function<void(const std::string&)> onAction)
    : decoder_(records), limit_(frames), stateHash_(std::move(stateHash)), onAction_(std::move(onAction)) {}

bool ReplayPlayer::NextFrame(float& dt) {
    frameReady_ = false;
    pending_.clear();
    // The limit is tested before decoding, so records past the last playable frame are not read
    // here.
    if (played_ >= limit_) return false;
    ReplayDecoder::Step step;
    while (decoder_.Next(step)) {
        switch (step.kind) {
            case ReplayRecord::Frame:
                dt = decoder_.frame().dt;
                frameReady_ = true;
                return true;
            case ReplayRecord::Screen:
            case ReplayRecord::Pause:
            case ReplayRecord::Action: pending_.push_back(std::move(step)); break;
            // Checks follow their frame and are taken in Sample.
            case ReplayRecord::Check:
            case ReplayRecord::End:
            case ReplayRecord::Name: break;
        }
    }
    return false;
}

void ReplayPlayer::ApplyEvents(Engine& engine) {
    for (const ReplayDecoder::Step& e : pending_) {
        if (e.kind == ReplayRecord::Screen)
            Screen::SetSize(e.width, e.height);
        else if (e.kind == ReplayRecord::Pause)
            engine.SetApplicationPaused(e.paused);
        else if (e.kind == ReplayRecord::Action && onAction_)
            onAction_(e.text);
    }
    pending_.clear();
}

void ReplayPlayer::Sample(InputFrame& frame) {
    if (!frameReady_) {
        // Sampled outside a recorded frame (not during a replay's own frames): nothing held.
        frame = InputFrame{};
        return;
    }
    // One decoded frame serves one Sample; another call before the next NextFrame gets empty
    // input.
    frameReady_ = false;
    ToInputFrame(decoder_.frame(), decoder_, names_, frame);
    // Counted before the check, so outOfStep_ numbers frames from 1 and 0 can mean none.
    ++played_;
    // The recorder made its check right after taking this frame: compare at the same moment.
    ReplayRecord next{};
    // Peek first: taking a Screen, Pause or Action record here would lose it for NextFrame.
    if (decoder_.Peek(next) && next == ReplayRecord::Check) {
        ReplayDecoder::Step step;
        if (decoder_.Next(step)) CheckState(step.stateHash);
    }
}

void ReplayPlayer::CheckState(uint64_t recorded) {
    // The recorder also writes 0 when it has no hash function.
    const uint64_t now = stateHash_ ? stateHash_() : 0;
    if (now == recorded)
        ++checksPassed_;
    else if (outOfStep_ == 0)
        outOfStep_ = played_;
}

}  // namespace engine
