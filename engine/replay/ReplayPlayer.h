// Plays recorded frames back: an input source that gives the game each frame's recorded input,
// with the recorded frame time and the events between frames applied before it. At every check
// it compares the game's state with the recording's and remembers the first frame that differs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/replay/ReplayStream.h"

namespace engine {

class Engine;

class ReplayPlayer : public InputSource {
public:
    // Plays up to `frames` frames of `records` (the bytes after the header; see ScanReplay).
    // `stateHash` is asked at every check, `onAction` gets the program's recorded actions.
    ReplayPlayer(std::string_view records, uint64_t frames, std::function<uint64_t()> stateHash,
                 std::function<void(const std::string&)> onAction);

    // Reads up to the next frame and gives its frame time; false when every frame has been
    // played. The events before it wait for ApplyEvents.
    bool NextFrame(float& dt);
    // Applies the events read before the next frame, in their order: screen size, application
    // pause, the program's actions.
    void ApplyEvents(Engine& engine);
    // Whether a frame is left to play.
    bool HasFrame() const { return played_ < limit_; }

    void Sample(InputFrame& frame) override;
    bool WritesWholeFrame() const override { return true; }

    uint64_t framesPlayed() const { return played_; }
    uint64_t frameLimit() const { return limit_; }
    // The first frame at which the game's state differed from the recording's (0: none).
    uint64_t outOfStepAt() const { return outOfStep_; }
    uint64_t checksPassed() const { return checksPassed_; }

private:
    void CheckState(uint64_t recorded);

    ReplayDecoder decoder_;
    uint64_t limit_;
    uint64_t played_ = 0;
    bool frameReady_ = false;
    std::function<uint64_t()> stateHash_;
    std::function<void(const std::string&)> onAction_;
    std::vector<Name> names_;
    std::vector<ReplayDecoder::Step> pending_;
    uint64_t outOfStep_ = 0;
    uint64_t checksPassed_ = 0;
};

}  // namespace engine
