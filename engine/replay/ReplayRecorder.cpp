/*
 * Turns sampled frames and the events between them into encoded bytes and passes them on at once.
 * Sampled, Pause and Action each note the screen size, encode their record and call Flush, which
 * empties the encoder into the file, the memory copy or both. Finish writes the end record, after
 * which these calls do nothing.
 */
#include "engine/replay/ReplayRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
bool WriteAll(int fd, std::string_view data) {
    // write may take part of the data, so the loop drops what was taken and goes on; a signal's
    // interruption is retried.
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
}  // namespace

ReplayRecorder::ReplayRecorder(std::string header, std::function<uint64_t()> stateHash)
    : header_(std::move(header)), stateHash_(std::move(stateHash)) {}

ReplayRecorder::~ReplayRecorder() {
    Detach();
    if (fd_ >= 0) ::close(fd_);
}

bool ReplayRecorder::OpenFile(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // fd_ is set after both writes succeed, so a failed open leaves the recorder without this
    // file.
    if (!WriteAll(fd, header_) || !WriteAll(fd, kept_)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

void ReplayRecorder::KeepInMemory(size_t maxBytes) {
    keepOn_ = true;
    keepMax_ = maxBytes;
}

void ReplayRecorder::Attach() {
    if (attached_) return;
    attached_ = true;
    Input::SetTap([this](const InputFrame& f) { Sampled(f); });
}

void ReplayRecorder::Detach() {
    if (!attached_) return;
    attached_ = false;
    Input::SetTap(nullptr);
}

void ReplayRecorder::Flush() {
    std::string& bytes = encoder_.bytes();
    if (bytes.empty()) return;
    // The first failure is remembered and stops further file writes, while keeping in memory goes
    // on.
    if (fd_ >= 0 && !fileFailed_ && !WriteAll(fd_, bytes)) {
        fileFailed_ = true;
        Log::Error("Cannot write the replay " + path_ + ": " + std::strerror(errno) + "; recording stops");
    }
    if (keepOn_ && !keepFull_) {
        // A batch is kept whole or not at all, so kept_ does not end inside a record.
        if (kept_.size() + bytes.size() > keepMax_) {
            keepFull_ = true;
            Log::Warning("The run is too long to keep as a replay in memory; saving it is no longer possible");
        } else {
            kept_ += bytes;
        }
    }
    bytes.clear();
}

// Screen sizes change only between frames (the window's resize), so noting the size before each
// frame and event puts it where it happened.
void ReplayRecorder::NoteScreen() {
    if (Screen::width() == screenW_ && Screen::height() == screenH_) return;
    screenW_ = Screen::width();
    screenH_ = Screen::height();
    encoder_.Screen(screenW_, screenH_);
}

void ReplayRecorder::Sampled(const InputFrame& frame) {
    if (finished_) return;
    while (Time::realtimeAsDouble() >= static_cast<double>(secondMarks_.size())) secondMarks_.push_back(encoder_.frames());
    NoteScreen();
    encoder_.Frame(Time::unscaledDeltaTime(), frame);
    // Comes after the frame is encoded, so the check counts it: the first one follows frame 300.
    if (encoder_.frames() % kCheckEveryFrames == 0) encoder_.Check(stateHash_ ? stateHash_() : 0);
    Flush();
}

void ReplayRecorder::Pause(bool paused) {
    if (finished_) return;
    NoteScreen();
    encoder_.Pause(paused);
    Flush();
}

void ReplayRecorder::Action(std::string_view text) {
    if (finished_) return;
    NoteScreen();
    encoder_.Action(text);
    Flush();
}

bool ReplayRecorder::Finish(std::string_view endText) {
    if (finished_) return !fileFailed_;
    Detach();
    encoder_.End(endText);
    Flush();
    finished_ = true;
    if (fd_ >= 0) {
        // EINVAL means the descriptor does not support syncing, as with a pipe, and is not a write
        // failure.
        if (!fileFailed_ && ::fsync(fd_) != 0 && errno != EINVAL) {
            fileFailed_ = true;
            Log::Error("Cannot write the replay " + path_ + ": " + std::strerror(errno));
        }
        ::close(fd_);
        fd_ = -1;
    }
    return !fileFailed_;
}

uint64_t ReplayRecorder::FramesBefore(double seconds) const {
    if (secondMarks_.empty() || seconds <= 0) return 0;
    const size_t s = static_cast<size_t>(seconds);
    // 12.7 seconds reads mark 12; a time past the last mark gives all frames so far.
    return s < secondMarks_.size() ? secondMarks_[s] : encoder_.frames();
}

std::string ReplayRecorder::KeptWithEnd(std::string_view endText) const {
    // The copy carries the frame count and running checksum, so its end record fits the kept bytes
    // without touching the live encoder.
    ReplayEncoder closing = encoder_;
    closing.bytes().clear();
    closing.End(endText);
    return kept_ + closing.bytes();
}

}  // namespace engine
