// Records a run as it goes: every frame the input sampled (through Input's tap) with its frame
// time, the events between frames it is told of, a check every kCheckEveryFrames frames and the
// end. The bytes go to a file as each frame is sampled (a crash keeps every frame before it),
// and, when asked, to memory as well, so a window run can save what it has played.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/replay/ReplayStream.h"

namespace engine {

class ReplayRecorder {
public:
    static constexpr uint64_t kCheckEveryFrames = 300;

    // `header` is written before the records (the program's own bytes); `stateHash` is asked at
    // every check.
    ReplayRecorder(std::string header, std::function<uint64_t()> stateHash);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Writes to `path` from now on (the header and what was recorded so far first).
    bool OpenFile(const std::string& path, std::string& error);
    // Keeps the records in memory too, up to `maxBytes`; past that nothing more is kept (one log
    // line says so) and keptComplete() turns false.
    void KeepInMemory(size_t maxBytes);
    // Starts and stops taking the frames Input samples.
    void Attach();
    void Detach();

    // Between frames: the application paused or resumed (the screen size is noted on its own).
    void Pause(bool paused);
    void Action(std::string_view text);
    // The last record; flushes and closes the file. False when the file could not be written.
    bool Finish(std::string_view endText);

    uint64_t frames() const { return encoder_.frames(); }
    bool fileFailed() const { return fileFailed_; }
    // What memory holds: the records since the start (without the header).
    const std::string& kept() const { return kept_; }
    bool keptComplete() const { return keepOn_ && !keepFull_; }
    // The records kept, closed with an end record of `endText` as if the run ended now (the
    // recording goes on unchanged).
    std::string KeptWithEnd(std::string_view endText) const;

    // Frames recorded before the run's real time reached `seconds` (to the second).
    uint64_t FramesBefore(double seconds) const;

    // Takes one sampled frame (Input's tap calls it).
    void Sampled(const InputFrame& frame);

private:
    void NoteScreen();
    void Flush();

    std::string header_;
    std::function<uint64_t()> stateHash_;
    ReplayEncoder encoder_;
    int fd_ = -1;
    bool fileFailed_ = false;
    std::string path_;
    bool keepOn_ = false, keepFull_ = false;
    size_t keepMax_ = 0;
    std::string kept_;
    bool attached_ = false, finished_ = false;
    int screenW_ = -1, screenH_ = -1;
    std::vector<uint64_t> secondMarks_;  // frames recorded before each whole second of real time
};

}  // namespace engine
