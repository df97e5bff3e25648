// AudioMixer: mixes the playing voices into an output buffer. The SDL device runs it on its
// audio thread under the device lock; tests run it on a buffer.
//
// Each voice is resampled (linear) from its clip's rate times its pitch to the output rate and
// added at its volume times the master volume. The sum goes through a limiter: where it would
// pass kCeiling the gain drops at once to keep it there and recovers over kRelease seconds, so
// loud moments get quieter instead of clipping, and quiet ones pass untouched. One-shots layer
// over whatever the source plays. At most `maxVoices` play at once: a new voice replaces the
// lowest-priority one (largest number; the oldest on a tie) when it is at least as important,
// otherwise it is dropped. While paused only the voices that ignore the pause advance.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class AudioMixer {
public:
    static constexpr int kDefaultMaxVoices = 32;
    // The limiter's highest output, and the seconds its gain takes to recover (by 1/e).
    static constexpr float kCeiling = 0.89f;  // about -1 dB
    static constexpr float kRelease = 0.25f;

    explicit AudioMixer(int outputRate, int maxVoices = kDefaultMaxVoices);

    void Start(const Voice& voice);
    void StopSource(uint64_t sourceId);
    // The source's own clip takes the new volume; its one-shots keep their share of it.
    void SetSourceVolume(uint64_t sourceId, float volume);
    // The source's own clip plays at the new pitch from now on.
    void SetSourcePitch(uint64_t sourceId, float pitch);
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void SetMasterVolume(float v) { master_ = v < 0 ? 0 : v; }

    // Writes `frames` frames of `channels` interleaved channels (the mono mix on each).
    void Mix(float* out, int frames, int channels = 1);
    int activeVoices() const { return static_cast<int>(voices_.size()); }
    // The limiter's gain now (1 while nothing was too loud of late).
    float limiterGain() const { return gain_; }
    int outputRate() const { return rate_; }

private:
    struct Playing {
        Voice voice;
        double position = 0;  // in clip samples
        double step = 1;      // clip samples per output frame
        float share = 1.0f;   // one-shot volume relative to its source's volume
        uint64_t order = 0;
    };
    int rate_;
    int maxVoices_;
    bool paused_ = false;
    float master_ = 1.0f;
    float gain_ = 1.0f;
    uint64_t nextOrder_ = 0;
    std::vector<Playing> voices_;
    std::vector<std::pair<uint64_t, float>> sourceVolumes_;
    std::vector<float> scratch_;
};

}  // namespace engine
